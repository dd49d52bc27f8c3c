#include "runtime/TOutputFile.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"

#include <cerrno>
#include <fcntl.h>

namespace quorvin {

namespace {

[[noreturn]] void ThrowCreateError(const std::string& Path, const std::string& Reason) {
    throw TError("Cannot create file \"" + Path + "\". " + Reason);
}

} // namespace

TOutputFile::TOutputFile(std::string Path) : FPath(std::move(Path)) {
    // A new file is simply made. An existing one is emptied only once it is ours: opening it with
    // O_TRUNC would empty a file that another program (or this run's archive) holds locked.
    // Emptying only what is there matters for speed as well: on ext4, truncating a file makes
    // its next close write it out at once. On Windows the open itself is refused while another
    // program has the file open, and the lock that follows has nothing left to do.
    FHandle = TFileHandle(sys::Open(FPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    if (FHandle) {
        return;
    }
    if (errno != EEXIST) {
        ThrowCreateError(FPath, FileOpenReason(errno));
    }
    FHandle = TFileHandle(sys::Open(FPath.c_str(), O_WRONLY | O_CREAT, 0666));
    if (!FHandle) {
        ThrowCreateError(FPath, FileOpenReason(errno));
    }
    if (sys::Lock(FHandle.Get()) != 0) {
        ThrowCreateError(FPath, FileOpenReason(errno));
    }
    if (sys::Truncate(FHandle.Get()) != 0) {
        ThrowCreateError(FPath, FileOpenReason(errno));
    }
}

void TOutputFile::Write(const void* Data, std::size_t Count) {
    const auto* Bytes = static_cast<const std::byte*>(Data);
    while (Count > 0) {
        const ssize_t Written = sys::Write(FHandle.Get(), Bytes, Count);
        if (Written < 0) {
            ThrowWriteError(errno);
        }
        Bytes += Written;
        Count -= static_cast<std::size_t>(Written);
    }
}

void TOutputFile::Close() {
    if (const int Error = FHandle.Close(); Error != 0) {
        ThrowWriteError(Error);
    }
}

void TOutputFile::ThrowWriteError(int Errno) const {
    throw TError("Cannot write file \"" + FPath + "\". " + IoErrorText(Errno));
}

} // namespace quorvin
