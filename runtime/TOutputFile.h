#pragma once

// A file made for writing that appears under its name only once it is complete, whatever ends the
// process.
//
// Where the file system makes unnamed files (Linux), the bytes go to an unnamed file in the
// folder, which Commit names: a process that ends before leaves nothing at all. Elsewhere (and on
// Windows) they go to a temporary file beside the name (runtime/TemporaryFiles.h), which Commit
// renames over the name in one step; a temporary file that a process ended before its time left
// behind is removed by the next writer of the name.
//
// A name that is taken (by an earlier file, a link, anything but a folder) keeps what it holds
// until the new file is whole. A link under the name is replaced, never followed. A file that is
// not committed is removed when the object goes, on every path, errors included.
//
// An unnamed file costs a new name no look at all: what the name stands for is looked at only
// when the system refuses to give it, so that a name held, or a folder, is refused by Commit
// there; elsewhere the name is looked at before anything is written.

#include "runtime/TFileHandle.h"

#include <cstddef>
#include <string>

namespace quorvin {

class TFolderTemporaries;

class TOutputFile {
public:
    // "Cannot create file "PATH". REASON" when the file cannot be made, when a folder has the
    // name, or when the file under the name is held by another program or is an archive this
    // process is reading: such a file is never replaced (an unnamed file's name is refused by
    // Commit, see above). The temporary files of the name that their writers left behind are
    // removed first.
    explicit TOutputFile(std::string Path);
    // The same for a file among many of a folder: Found says whether there are temporary files of
    // the name to remove.
    TOutputFile(std::string Path, const TFolderTemporaries& Found);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    void Write(const void* Data, std::size_t Count);

    // Closes the file and puts it under its name. Refuses the name, as the constructor does,
    // where the file is unnamed and the name is taken.
    void Commit();

    // The temporary file being written right now, if any: a name a signal handler that ends the
    // process may remove, so that not even then a temporary file stays behind. Safe in a signal
    // handler.
    static const char* InProgress() noexcept;

    int Handle() const noexcept { return FHandle.Get(); }
    const std::string& Path() const noexcept { return FPath; }

    // "Cannot write file "PATH". CAUSE", PATH being the file's name, not that of its temporary.
    [[noreturn]] void ThrowWriteError(int Errno) const;

private:
    // Found: nullptr to look for the temporary files of the name itself.
    TOutputFile(std::string Path, const TFolderTemporaries* Found);
    void RefuseHeldName();
    void OpenTemporary();
    void CommitUnnamed();
    void CommitTemporary();
    void LinkTemporary();
    void SetInProgress(bool Writing) noexcept;

    std::string FPath;
    // The temporary file under its own name, once there is one; empty for none.
    std::string FTemporary;
    TFileHandle FHandle;
    // The file being replaced, held (and locked) until it is replaced so that no other run takes
    // it.
    TFileHandle FReplaced;
    bool FUnnamed = false;
    bool FCommitted = false;
};

} // namespace quorvin
