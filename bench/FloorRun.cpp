/*
 * Unpacks an archive with bare system calls: it reads the entry count from the header, then walks
 * the 12-byte records, and for each used one creates a file, has the kernel copy the bytes and
 * appends a log line. The path buffer is shared by the whole walk, and only its tail changes from
 * entry to entry. Failing calls throw, but a record that cannot be read whole just ends the walk.
 */
#include "bench/FloorRun.h"

#include "bench/FloorFormat.h"
#include "runtime/TFileHandle.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace quorvin {

namespace {

using bench::DecodeLE32;
using bench::FormatName;

// Record i starts at 256 + 12 * i, so record 3 is at 292, logged as 00000124.
constexpr off_t kTableStart = 256;
constexpr off_t kRecordBytes = 12;

// The error number is a parameter because Close returns its own, while the other callers pass
// errno.
[[noreturn]] void ThrowSystemError(int Errno, const std::string& What) {
    throw std::system_error(Errno, std::generic_category(), What);
}

// One line of the log, with an open, a write and a close of its own.
void AppendLogLine(const std::string& LogPath, const char* Line, std::size_t Length) {
    // Without O_TRUNC, a log already in the folder is kept and grows.
    TFileHandle Log(::open(LogPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!Log) {
        ThrowSystemError(errno, "Cannot open " + LogPath);
    }
    if (::write(Log.Get(), Line, Length) != static_cast<ssize_t>(Length)) {
        ThrowSystemError(errno, "Cannot write " + LogPath);
    }
    if (const int Error = Log.Close(); Error != 0) {
        ThrowSystemError(Error, "Cannot close " + LogPath);
    }
}

void AppendLogLine(const std::string& LogPath, std::string_view Line) {
    AppendLogLine(LogPath, Line.data(), Line.size());
}

// Lets the system move Size bytes from Offset of the archive into the file, as far as the
// archive reaches.
void CopyEntry(int Archive, int Output, std::int32_t Offset, std::int32_t Size, const char* Path) {
    // The file has been created by now, so an entry with a negative offset or size leaves an empty
    // one.
    if (Offset < 0 || Size < 0) {
        return;
    }
    off_t From = Offset;
    std::size_t Left = static_cast<std::size_t>(Size);
    while (Left > 0) {
        // The call advances From and the output's own position itself, so only Left is counted
        // down here. It moves nothing at the archive's end, which leaves an overlong entry's file
        // short without an error.
        const ssize_t Moved = ::copy_file_range(Archive, &From, Output, nullptr, Left, 0);
        if (Moved < 0) {
            ThrowSystemError(errno, std::string("Cannot copy into ") + Path);
        }
        if (Moved == 0) {
            return;
        }
        Left -= static_cast<std::size_t>(Moved);
    }
}

} // namespace

void RunFloor(const std::string& PakFile, const std::string& Dir, const std::atomic<bool>& Stop) {
    TFileHandle Archive(::open(PakFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (!Archive) {
        ThrowSystemError(errno, "Cannot open " + PakFile);
    }
    unsigned char Head[8];
    if (::pread(Archive.Get(), Head, sizeof Head, 0) != sizeof Head) {
        ThrowSystemError(errno, "Cannot read the header of " + PakFile);
    }
    const std::int32_t Count = DecodeLE32(Head + 4);
    // Given no buffer, snprintf only returns the length: a count of 1000 gives 4, and entry 7
    // becomes 0007.wav.
    const int Digits = std::snprintf(nullptr, 0, "%d", Count);

    const std::string LogPath = Dir + "/Extract.log";
    AppendLogLine(LogPath, "=== Start ===\r\n");

    // The folder part of the path is written once; each entry puts its name after it.
    char Path[4096];
    const int NameAt = std::snprintf(Path, sizeof Path, "%s/", Dir.c_str());
    // The 64 bytes kept free hold the longest name: ten digits, a dot, eight hex digits and the
    // closing zero.
    if (NameAt < 0 || NameAt + 64 > static_cast<int>(sizeof Path)) {
        ThrowSystemError(ENAMETOOLONG, Dir);
    }
    char* const Name = Path + NameAt;
    const std::size_t NameRoom = sizeof Path - static_cast<std::size_t>(NameAt);

    for (std::int32_t i = 0; i < Count && !Stop; ++i) {
        const off_t RecordPos = kTableStart + kRecordBytes * i;
        unsigned char Record[kRecordBytes];
        if (::pread(Archive.Get(), Record, sizeof Record, RecordPos) != sizeof Record) {
            break;
        }
        const std::int32_t Code = DecodeLE32(Record);
        const std::int32_t Offset = DecodeLE32(Record + 4);
        const std::int32_t Size = DecodeLE32(Record + 8);
        // A skipped record still uses up its number, so later files keep their table index in
        // their names.
        if (Code == 0 || Offset == 0 || Size == 0) {
            continue;
        }

        FormatName(Name, NameRoom, i, Digits, Code);
        TFileHandle Output(::open(Path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!Output) {
            ThrowSystemError(errno, std::string("Cannot create ") + Path);
        }
        CopyEntry(Archive.Get(), Output.Get(), Offset, Size, Path);
        if (const int Error = Output.Close(); Error != 0) {
            ThrowSystemError(Error, std::string("Cannot close ") + Path);
        }

        char Line[128];
        const int Length = std::snprintf(
            Line, sizeof Line, "%s [%08X]: %08X, %08X\r\n", Name, static_cast<unsigned>(RecordPos),
            static_cast<unsigned>(Offset), static_cast<unsigned>(Size));
        AppendLogLine(LogPath, Line, static_cast<std::size_t>(Length));
    }
    // Written after a stop or a cut-off table too, but not when a call has thrown.
    AppendLogLine(LogPath, "=== Finish ===\r\n");
}

} // namespace quorvin
