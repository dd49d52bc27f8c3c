#include "runtime/Sys.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace quorvin::sys {

namespace {

// The faults armed, and the paths of the descriptors opened since, so that calls on a
// descriptor can be matched by path. Untouched (one load of a flag a call) while none is armed.
struct TFaultPlan {
    std::vector<TFault> Faults;
    std::map<int, std::string> Paths;
};

std::atomic<bool> GArmed = false;

TFaultPlan& Plan() {
    static TFaultPlan Instance;
    return Instance;
}

// True when the call is to fail now; errno is then set.
bool Faulted(TCall Call, const std::string& Path) {
    if (!GArmed.load(std::memory_order_relaxed)) {
        return false;
    }
    for (TFault& Fault : Plan().Faults) {
        if (Fault.Call == Call && Path.find(Fault.PathPart) != std::string::npos &&
            Fault.Skip-- <= 0) {
            errno = Fault.Errno;
            return true;
        }
    }
    return false;
}

bool Faulted(TCall Call, int Fd) {
    if (!GArmed.load(std::memory_order_relaxed)) {
        return false;
    }
    const auto Known = Plan().Paths.find(Fd);
    return Faulted(Call, Known == Plan().Paths.end() ? std::string() : Known->second);
}

template <typename TSysCall> auto Retry(TSysCall Call) {
    decltype(Call()) Result;
    do {
        Result = Call();
    } while (Result == -1 && errno == EINTR);
    return Result;
}

} // namespace

void InjectFaults(std::vector<TFault> Faults) {
    GArmed = false;
    Plan() = {std::move(Faults), {}};
    GArmed = !Plan().Faults.empty();
}

int Open(const char* Path, int Flags, mode_t Mode) {
    if (Faulted(TCall::Open, Path)) {
        return -1;
    }
    const int Fd = Retry([&] { return ::open(Path, Flags | O_CLOEXEC, Mode); });
    if (Fd >= 0 && GArmed) {
        Plan().Paths[Fd] = Path;
    }
    return Fd;
}

// A close that fails with EINTR has still released the descriptor; retrying could close another.
int Close(int Fd) {
    const bool Fails = Faulted(TCall::Close, Fd);
    if (GArmed) {
        Plan().Paths.erase(Fd);
    }
    const int Result = ::close(Fd);
    if (Fails) {
        return -1;
    }
    return Result;
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset) {
    if (Faulted(TCall::PRead, Fd)) {
        return -1;
    }
    return Retry([&] { return ::pread(Fd, Buffer, Count, Offset); });
}

ssize_t Write(int Fd, const void* Buffer, std::size_t Count) {
    if (Faulted(TCall::Write, Fd)) {
        return -1;
    }
    return Retry([&] { return ::write(Fd, Buffer, Count); });
}

ssize_t CopyFileRange(int FdIn, off_t* OffsetIn, int FdOut, std::size_t Count) {
    if (Faulted(TCall::CopyFileRange, FdOut)) {
        return -1;
    }
    return Retry([&] { return ::copy_file_range(FdIn, OffsetIn, FdOut, nullptr, Count, 0); });
}

int Lock(int Fd) {
    if (Faulted(TCall::Lock, Fd)) {
        return -1;
    }
    return Retry([&] { return ::flock(Fd, LOCK_EX | LOCK_NB); });
}

int Truncate(int Fd) {
    if (Faulted(TCall::Truncate, Fd)) {
        return -1;
    }
    return Retry([&] { return ::ftruncate(Fd, 0); });
}

int Stat(const char* Path, struct stat* Info) {
    return Retry([&] { return ::stat(Path, Info); });
}

int FStat(int Fd, struct stat* Info) {
    return Retry([&] { return ::fstat(Fd, Info); });
}

int MakeDir(const char* Path) {
    if (Faulted(TCall::MakeDir, Path)) {
        return -1;
    }
    return Retry([&] { return ::mkdir(Path, 0777); });
}

bool CanAllocate() {
    return !Faulted(TCall::Allocate, std::string());
}

} // namespace quorvin::sys
