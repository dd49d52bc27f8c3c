/*
 * Makes the folders timed runs work in, readies the disk between runs and boils a run's output
 * down to figures that compare with ==. The free functions share no state and work on the path
 * they are given. Where a system call fails while making, querying or flushing, the error number
 * goes out in a std::system_error.
 */
#include "bench/BenchFolder.h"

#include "runtime/TFileHandle.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

namespace quorvin {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kHashStart = 0xCBF29CE484222325u;

// FNV-1a, 64 bits, carried on from Hash.
std::uint64_t HashBytes(std::uint64_t Hash, const void* Data, std::size_t Count) {
    const auto* Bytes = static_cast<const unsigned char*>(Data);
    for (std::size_t i = 0; i < Count; ++i) {
        Hash = (Hash ^ Bytes[i]) * 0x100000001B3u;
    }
    return Hash;
}

} // namespace

TBenchFolder::TBenchFolder(bool Keep) : FKeep(Keep) {
    // An array, not a pointer to a literal, because mkdtemp writes the name it chose over the six
    // X's.
    char Template[] = "/tmp/quorvin-bench.XXXXXX";
    if (::mkdtemp(Template) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "Cannot make a folder in /tmp");
    }
    FPath = Template;
}

TBenchFolder::~TBenchFolder() {
    if (FKeep) {
        std::fprintf(stderr, "quorvin-bench: kept %s\n", FPath.c_str());
        return;
    }
    // The overload with an error code does not throw, which a destructor must not do.
    std::error_code Ignored;
    fs::remove_all(FPath, Ignored);
}

std::uint64_t FreeBytes(const std::string& Path) {
    struct statvfs Info {};
    if (::statvfs(Path.c_str(), &Info) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot query " + Path);
    }
    // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 are 4,096,000 bytes. It is
    // widened first so that the product is taken in 64 bits.
    return std::uint64_t{Info.f_bavail} * Info.f_frsize;
}

void MakeEmptyFolder(const std::string& Path) {
    RemoveFolder(Path);
    // Makes the last level only, so the parent of Path must exist.
    fs::create_directory(Path);
}

void RemoveFolder(const std::string& Path) {
    fs::remove_all(Path);
}

void FlushFileSystem(const std::string& Path) {
    const TFileHandle Folder(::open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!Folder || ::syncfs(Folder.Get()) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot flush " + Path);
    }
}

void DropCachedPages(const std::string& Path) {
    const TFileHandle File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
    // A length of 0 means up to the end of the file. posix_fadvise returns its error instead of
    // setting errno, so errno is read only where open failed.
    const int Error = File ? ::posix_fadvise(File.Get(), 0, 0, POSIX_FADV_DONTNEED) : errno;
    if (Error != 0) {
        throw std::system_error(Error, std::generic_category(), "Cannot drop the cache of " + Path);
    }
}

TFolderSummary SummarizeFolder(const std::string& Dir) {
    TFolderSummary Summary;
    for (const auto& Entry : fs::directory_iterator(Dir)) {
        const std::string Name = Entry.path().filename().string();
        // The log is counted here too if it lies in Dir, besides having figures of its own.
        const std::uintmax_t Size = Entry.file_size();
        ++Summary.Files;
        Summary.Bytes += Size;
        // A sum, so that the order the folder lists its names in makes no difference.
        Summary.NamesDigest +=
            HashBytes(HashBytes(kHashStart, Name.data(), Name.size()), &Size, sizeof Size);
    }

    const TFileHandle Log(::open((Dir + "/Extract.log").c_str(), O_RDONLY | O_CLOEXEC));
    // An empty log, or none, leaves this start value and LogBytes at 0.
    Summary.LogDigest = kHashStart;
    char Block[64 * 1024];
    ssize_t Arrived = 0;
    while (Log && (Arrived = ::read(Log.Get(), Block, sizeof Block)) > 0) {
        Summary.LogBytes += static_cast<std::uint64_t>(Arrived);
        // Carrying the hash from block to block makes the digest independent of how the reads
        // split the log.
        Summary.LogDigest = HashBytes(Summary.LogDigest, Block, static_cast<std::size_t>(Arrived));
    }
    return Summary;
}

} // namespace quorvin
