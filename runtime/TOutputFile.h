#pragma once

// A file made for writing that appears under its name only once it is complete, whatever ends the
// process.
//
// The bytes go to a file that the system removes if the process ends before it is named
// (sys::OpenTemporary): on Linux an unnamed file in the folder, on Windows a file under its name
// marked for removal. Commit names it. Where that cannot be (a name that is taken, a file system
// that makes no unnamed files) they go to a temporary file beside the name
// (runtime/TemporaryFiles.h), which Commit renames over the name in one step. The writer holds
// its temporary file until the file has its name.
//
// A name that is taken (by an earlier file, a link, anything but a folder) keeps what it holds
// until the new file is whole. A link under the name is replaced, never followed. A file that is
// not committed is removed when the object goes, on every path, errors included.
//
// A new name costs no look at all: what the name stands for is looked at only when the system
// refuses to give it. On Linux that is when Commit names the unnamed file, so that a name held,
// or a folder, is refused by Commit there; elsewhere it is before anything is written.
//
// Where the file is renamed before it is closed (a temporary file beside the name, elsewhere than
// on Windows: see RenameIntoPlace), its bytes are flushed to the disk first, so that an error
// is met while the earlier file still stands. TFlush::ToDisk does the same on every route, and
// flushes the folder's names after: the file is under its name after a power loss too, whole.

#include "runtime/TError.h"
#include "runtime/TFileHandle.h"

#include <cstddef>
#include <string>

namespace quorvin {

// What becomes of a name that is taken when the file is to have it.
enum class TTakenName {
    Replace, // the file replaces what has the name, once it is whole
    Keep,    // what has the name stays as it is, and the file is not made: TNameTaken
};

// Whether a file is flushed to its disk before it takes its name (and its folder after).
enum class TFlush {
    Cached, // the system writes it when it will, as it writes every other file
    ToDisk, // it is on the disk before it is under its name
};

// The name of a file made with TTakenName::Keep was taken, by a file, a folder, a link or anything
// else: nothing of it was changed.
class TNameTaken : public TError {
public:
    explicit TNameTaken(const std::string& Path);
};

class TOutputFile {
public:
    // "Cannot create file "PATH". REASON" when the file cannot be made, when a folder has the
    // name, or when the file under the name is held by another program or is an archive this
    // process is reading: such a file is never replaced (on Linux its name is refused by Commit,
    // see above).
    explicit TOutputFile(std::string Path, TTakenName Taken = TTakenName::Replace,
                         TFlush Flush = TFlush::Cached);
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile();

    void Write(const void* Data, std::size_t Count);

    // Puts the file under its name. Refuses the name, as the constructor does, where the file was
    // unnamed and the name is taken. With TTakenName::Keep, a name taken meanwhile is left to
    // what took it, by the system's own refusal to link or rename over it; only on a file system
    // that has neither (FAT) is that a look just before the file is renamed.
    void Commit();

    // The temporary file being written right now under a name of its own, if any: a name a signal
    // handler that ends the process may remove, so that not even then a temporary file stays
    // behind. Safe in a signal handler.
    static const char* InProgress() noexcept;

    int Handle() const noexcept { return FHandle.Get(); }
    const std::string& Path() const noexcept { return FPath; }

    // "Cannot write file "PATH". CAUSE", PATH being the file's name, not that of its temporary.
    [[noreturn]] void ThrowWriteError(int Errno) const;

private:
    void RefuseHeldName();
    void OpenTemporary();
    void LinkTemporary();
    void CommitUnnamed();
    void RenameIntoPlace();
    // Renames the temporary file to FPath, over what has the name unless FTaken is Keep.
    void MoveHeld(int Fd);
    void CloseNamed();
    void FlushToDisk();
    void FlushFolder();
    void SetInProgress(bool Writing) noexcept;

    std::string FPath;
    TTakenName FTaken;
    TFlush FFlush;
    // The temporary file under its own name, once there is one; empty for none.
    std::string FTemporary;
    TFileHandle FHandle;
    // The file being replaced, held (and locked) until it is replaced so that no other run takes
    // it.
    TFileHandle FReplaced;
    // The file was made by sys::OpenTemporary and has no name of its own yet.
    bool FUnnamed = false;
    bool FCommitted = false;
};

} // namespace quorvin
