#include "runtime/TError.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace quorvin {

namespace {

constexpr const char* kOutOfMemory = "Out of memory";

} // namespace

TInOutError::TInOutError(int Errno) : TError(IoErrorText(Errno)), FCode(Errno) {}

std::string IoErrorText(int Errno) {
    switch (Errno) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EWOULDBLOCK:
        return "File access denied";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "Disk full";
    case ENOENT:
    case ENOTDIR:
        return "Invalid filename";
    default:
        return "I/O error " + std::to_string(Errno);
    }
}

std::string SystemReason(int Errno) {
    char Buffer[256];
#ifdef _WIN32
    if (strerror_s(Buffer, sizeof Buffer, Errno) != 0) {
        return "Unknown error " + std::to_string(Errno);
    }
    return Buffer;
#else
    // The GNU strerror_r returns its text, which may or may not live in the buffer.
    return strerror_r(Errno, Buffer, sizeof Buffer);
#endif
}

std::string FileOpenReason(int Errno) {
    return Errno == EWOULDBLOCK ? "The file is in use by another program" : SystemReason(Errno);
}

void ThrowOutOfMemory() {
    throw TError(kOutOfMemory);
}

std::string ErrorText(const std::exception& Error) {
    if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr) {
        return kOutOfMemory;
    }
    return Error.what();
}

} // namespace quorvin
