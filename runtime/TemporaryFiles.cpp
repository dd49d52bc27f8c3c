#include "runtime/TemporaryFiles.h"

#include "runtime/Sys.h"

#include <cerrno>
#include <fcntl.h>

namespace quorvin {

namespace {

// What a temporary name adds to the name it stands for, before the number.
constexpr std::string_view kMark = ".partial";

// Whether Name still names the file open as Fd: a cleaner may have removed it, and someone else
// made a new file under the name, between its making and its lock.
bool StillNamed(int Fd, const std::string& Name) {
    struct stat Open {};
    struct stat Named {};
    return sys::FStat(Fd, &Open) == 0 && sys::Stat(Name.c_str(), &Named) == 0 &&
           Open.st_dev == Named.st_dev && Open.st_ino == Named.st_ino;
}

} // namespace

std::string TemporaryName(const std::string& Path, int Attempt) {
    return Path + std::string(kMark) + (Attempt == 1 ? "" : "-" + std::to_string(Attempt));
}

std::optional<std::string> TemporaryOf(std::string_view Name) {
    const std::string_view::size_type Mark = Name.rfind(kMark);
    if (Mark == std::string_view::npos || Mark == 0) {
        return std::nullopt;
    }
    const std::string_view::size_type End = Mark + kMark.size();
    const bool Numbered = End + 1 < Name.size() && Name[End] == '-' &&
                          Name.find_first_not_of("0123456789", End + 1) == std::string_view::npos;
    if (End != Name.size() && !Numbered) {
        return std::nullopt;
    }
    return std::string(Name.substr(0, Mark));
}

TFileHandle CreateTemporary(const std::string& Name) {
    TFileHandle File(sys::Open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | sys::kNoFollow, 0666));
    if (!File || sys::kCreateHolds) {
        return File;
    }
    // Between making the file and locking it, a cleaner may take it for one left behind. A file
    // system that locks nothing leaves it unlocked: no cleaner can take it there either.
    if ((sys::Lock(File.Get()) != 0 && errno == EWOULDBLOCK) || !StillNamed(File.Get(), Name)) {
        File.Close();
        errno = EEXIST;
    }
    return File;
}

bool RemoveStaleTemporary(const std::string& Name) {
    sys::TNameKind Kind = sys::TNameKind::Missing;
    if (sys::NameKind(Name.c_str(), &Kind) != 0) {
        return false;
    }
    if (Kind == sys::TNameKind::Missing) {
        return true;
    }
    if (Kind != sys::TNameKind::File) {
        return false;
    }
    if (sys::kCreateHolds) {
        // A file its writer holds cannot be removed: the removal is refused as a sharing violation.
        return sys::Unlink(Name.c_str()) == 0 || errno == ENOENT;
    }
    TFileHandle File(sys::Open(Name.c_str(), O_RDONLY | sys::kNoFollow | sys::kNoWait));
    if (!File) {
        return errno == ENOENT;
    }
    // Locked, and still under the name, the file is this process's to remove: no writer can take
    // it back, and no other cleaner can lock it meanwhile.
    if (sys::Lock(File.Get()) != 0 || !StillNamed(File.Get(), Name)) {
        return false;
    }
    return sys::Unlink(Name.c_str()) == 0 || errno == ENOENT;
}

void RemoveStaleTemporaries(const std::string& Path) {
    for (int Attempt = 1; Attempt <= 1000; ++Attempt) {
        const std::string Name = TemporaryName(Path, Attempt);
        sys::TNameKind Kind = sys::TNameKind::Missing;
        if (sys::NameKind(Name.c_str(), &Kind) != 0 || Kind == sys::TNameKind::Missing) {
            return;
        }
        RemoveStaleTemporary(Name);
    }
}

} // namespace quorvin
