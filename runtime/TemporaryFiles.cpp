#include "runtime/TemporaryFiles.h"

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <thread>
#include <vector>

namespace quorvin {

namespace {

// What a temporary name adds to the name it stands for, before its random part.
constexpr std::string_view kMark = ".quorvin-";
// The random part: letters of one case only, as Windows takes names in either case as one.
constexpr std::string_view kRandomLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 8;
// The longest last part of a path that file systems take, in bytes.
constexpr std::size_t kMostNameBytes = 255;

// Name cut to at most Most bytes, at the start of a UTF-8 character.
std::string_view CutName(std::string_view Name, std::size_t Most) {
    if (Name.size() <= Most) {
        return Name;
    }
    std::size_t End = Most;
    while (End > 0 && (static_cast<unsigned char>(Name[End]) & 0xC0) == 0x80) {
        --End;
    }
    return Name.substr(0, End);
}

// Random enough that two writers never pick one name by chance, even where the system's own
// source of randomness is a poor one: each thread's generator is seeded from it, the clock and
// the thread.
std::uint64_t NextRandom() {
    thread_local std::mt19937_64 Generator = [] {
        std::random_device Device;
        std::seed_seq Seed{
            Device(), Device(),
            static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()),
            static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id()))};
        return std::mt19937_64(Seed);
    }();
    return Generator();
}

// Whether Name still names the file open as Fd: a cleaner may have removed it, and someone else
// made a new file or a link to it under the name, between its making and its lock. The name is
// looked at itself, not followed.
bool StillNamed(int Fd, const std::string& Name) {
    struct stat Open {};
    struct stat Named {};
    return sys::FStat(Fd, &Open) == 0 && sys::LStat(Name.c_str(), &Named) == 0 &&
           Open.st_dev == Named.st_dev && Open.st_ino == Named.st_ino;
}

} // namespace

std::string TemporaryNameFor(const std::string& Path) {
    const std::size_t Last = NameStart(Path);
    // A name near the longest the file system takes has its own part shortened in the temporary
    // one, so that a file of that name can be made, and made again over itself.
    const std::string_view Own = CutName(std::string_view(Path).substr(Last),
                                         kMostNameBytes - 1 - kMark.size() - kRandomLength);
    std::string Name = Path.substr(0, Last) + '.' + std::string(Own) + std::string(kMark);
    std::uint64_t Random = NextRandom();
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        // Less than the count of letters, which fits any size_t.
        Name += kRandomLetters[static_cast<std::size_t>(Random % kRandomLetters.size())];
        Random /= kRandomLetters.size();
    }
    return Name;
}

bool IsTemporaryName(std::string_view Name) {
    const std::size_t Least = 2 + kMark.size() + kRandomLength; // a dot and a letter of a name
    if (Name.size() < Least || Name.front() != '.') {
        return false;
    }
    const std::string_view Random = Name.substr(Name.size() - kRandomLength);
    const std::string_view Mark =
        Name.substr(Name.size() - kRandomLength - kMark.size(), kMark.size());
    return Mark == kMark && Random.find_first_not_of(kRandomLetters) == std::string_view::npos;
}

TFileHandle CreateTemporary(const std::string& Name) {
    TFileHandle File(sys::Open(
        Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | sys::kNoFollow | sys::kTemporary, 0666));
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
    bool Own = false;
    if (sys::kCreateHolds) {
        // A file its writer holds cannot be removed: the removal is refused as a sharing violation.
        return sys::IsOwnTemporary(-1, Name.c_str(), &Own) == 0 && Own &&
               sys::Unlink(Name.c_str()) == 0;
    }
    // Opened to write where it may be, since a file system that keeps its locks on the server
    // (NFS) grants an exclusive one only to a writer; opening changes nothing of the file.
    TFileHandle File(sys::Open(Name.c_str(), O_WRONLY | sys::kNoFollow | sys::kNoWait));
    if (!File && errno == EACCES) {
        File = TFileHandle(sys::Open(Name.c_str(), O_RDONLY | sys::kNoFollow | sys::kNoWait));
    }
    struct stat Info {};
    if (!File || sys::FStat(File.Get(), &Info) != 0 || !S_ISREG(Info.st_mode) ||
        sys::IsOwnTemporary(File.Get(), Name.c_str(), &Own) != 0 || !Own) {
        return false;
    }
    // Locked, and still under the name, the file is this process's to remove: no writer can take
    // it back, and no other cleaner can lock it meanwhile.
    if (sys::Lock(File.Get()) != 0 || !StillNamed(File.Get(), Name)) {
        return false;
    }
    return sys::Unlink(Name.c_str()) == 0;
}

namespace {

// Removes the leftovers found by reading Folder, each named Prefix + its name.
std::vector<std::string> RemoveLeftovers(const std::string& Folder, const std::string& Prefix) {
    std::vector<std::string> Found;
    sys::ReadFolder(Folder.c_str(), [&](std::string_view Name) {
        if (IsTemporaryName(Name)) {
            Found.push_back(Prefix + std::string(Name));
        }
    });
    std::sort(Found.begin(), Found.end());
    std::erase_if(Found, [](const std::string& Name) { return !RemoveStaleTemporary(Name); });
    return Found;
}

} // namespace

std::vector<std::string> RemoveLeftoverTemporaries(const std::string& Folder) {
    return RemoveLeftovers(Folder, Folder + PathDelim);
}

std::vector<std::string> RemoveLeftoverTemporariesBeside(const std::string& Path) {
    const std::size_t Last = NameStart(Path);
    return RemoveLeftovers(FolderOf(Path), Path.substr(0, Last));
}

} // namespace quorvin
