#pragma once

// A file made for writing that appears under its name only once it is complete.
//
// A new name is written in place. A name that is taken (by an earlier file, a link, anything but a
// folder) keeps what it holds until the new file is whole: the bytes go to a partial file beside
// it, "NAME.partial" (or "NAME.partial-2", ... when that is taken), which Commit renames over the
// name in one step. A link under the name is replaced, never followed. A file that is not
// committed is removed when the object goes, on every path, errors included; only a process
// killed outright can leave a partial file behind.

#include "runtime/TFileHandle.h"

#include <cstddef>
#include <string>

namespace quorvin {

class TOutputFile {
public:
    // "Cannot create file "PATH". REASON" when the file cannot be made, when a folder has the
    // name, or when the file under the name is held by another program or is an archive this
    // process is reading: such a file is never replaced.
    explicit TOutputFile(std::string Path);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    void Write(const void* Data, std::size_t Count);

    // Closes the file and puts it under its name.
    void Commit();

    // The file being written right now, if any: a name a signal handler that ends the process
    // may remove, so that not even then a partial file stays behind. Safe in a signal handler.
    static const char* InProgress() noexcept;

    int Handle() const noexcept { return FHandle.Get(); }
    const std::string& Path() const noexcept { return FPath; }

    // "Cannot write file "PATH". CAUSE", PATH being the file's name, not that of its partial file.
    [[noreturn]] void ThrowWriteError(int Errno) const;

private:
    void OpenBeside();
    void SetInProgress(bool Writing) noexcept;

    std::string FPath;
    // Where the bytes go until Commit: FPath itself, or the partial file beside it.
    std::string FWritePath;
    TFileHandle FHandle;
    // The file being replaced, held (and locked) until Commit so that no other run takes it.
    TFileHandle FReplaced;
    bool FCommitted = false;
};

} // namespace quorvin
