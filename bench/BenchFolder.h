#pragma once

// The bench's folders: one of its own under /tmp for each workload (the archive and the output
// folder side by side, on one file system), emptied and flushed between timed runs.

#include <cstdint>
#include <string>

namespace quorvin {

class TBenchFolder {
public:
    // A new folder under /tmp; with Keep it stays on disk when the object goes.
    explicit TBenchFolder(bool Keep);
    TBenchFolder(const TBenchFolder&) = delete;
    TBenchFolder& operator=(const TBenchFolder&) = delete;
    ~TBenchFolder();

    const std::string& Path() const noexcept { return FPath; }
    // Path + "/" + Name.
    std::string operator/(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
    bool FKeep;
};

// Bytes an unprivileged program may still write on the file system of Path.
std::uint64_t FreeBytes(const std::string& Path);

// Removes Path and everything in it, if it is there, and makes it again, empty.
void MakeEmptyFolder(const std::string& Path);

void RemoveFolder(const std::string& Path);

// Writes out what the file system of Path still holds dirty in memory, so that no writeback of
// an earlier run lands in the next timed one. The page cache keeps every page.
void FlushFileSystem(const std::string& Path);

// Drops the pages of the file at Path from the page cache (they must be clean: flush first), so
// that the next run reads it from the disk, as the first run after a start of the machine does.
void DropCachedPages(const std::string& Path);

// What a run left in a folder, boiled down so that even 100,000 files cost no memory to speak
// of: how many files and bytes, a digest of every name with its size (in no particular order),
// and the length and digest of the log.
struct TFolderSummary {
    std::uint64_t Files = 0;
    std::uint64_t Bytes = 0;
    std::uint64_t NamesDigest = 0;
    std::uint64_t LogBytes = 0;
    std::uint64_t LogDigest = 0;

    bool operator==(const TFolderSummary&) const = default;
};

TFolderSummary SummarizeFolder(const std::string& Dir);

} // namespace quorvin
