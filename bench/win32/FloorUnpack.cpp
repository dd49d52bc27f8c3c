// quorvin-floor: the floor of an unpacking run on Windows, for scripts/bench-windows.sh. It makes
// the files and the log that quorvin-unpack.exe makes of an archive, with nothing but the system
// calls that cannot be done without:
//
//   quorvin-floor ARCHIVE FOLDER
//
// The archive is mapped once, and its header and table are read from the view. For each live entry
// the file is made under its name (CreateFileW, CREATE_ALWAYS, shared with no one), its bytes are
// written from the view in one WriteFile, and it is closed; the log's line is then appended with
// an open, a write and a close of its own, as the run appends it. The folder is made when missing
// (its parent must exist). No checks of the folder or the log, no temporary files, no output.
// Exit status: 0 done, 1 a call failed, 2 usage.

#include "bench/FloorFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <windows.h>

namespace {

using quorvin::bench::DecodeLE32;
using quorvin::bench::FormatName;

constexpr std::uint64_t kTableStart = 256;
constexpr std::uint64_t kRecordBytes = 12;

int Fail(const char* What, const std::wstring& Path) {
    std::fprintf(stderr, "quorvin-floor: %s %ls: Windows error %lu\n", What, Path.c_str(),
                 GetLastError());
    return 1;
}

// One line of the log, with an open, a write and a close of its own.
bool AppendLogLine(const std::wstring& LogPath, const char* Line, std::size_t Length) {
    const HANDLE Log =
        CreateFileW(LogPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Log == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD Written = 0;
    const bool Whole = WriteFile(Log, Line, static_cast<DWORD>(Length), &Written, nullptr) != 0 &&
                       Written == Length;
    return CloseHandle(Log) != 0 && Whole;
}

bool AppendLogLine(const std::wstring& LogPath, const char* Line) {
    return AppendLogLine(LogPath, Line, std::strlen(Line));
}

// The archive, mapped for reading as a whole.
struct TMappedArchive {
    HANDLE File = INVALID_HANDLE_VALUE;
    HANDLE Mapping = nullptr;
    const unsigned char* Bytes = nullptr;
    std::uint64_t Size = 0;

    ~TMappedArchive() {
        if (Bytes != nullptr) {
            UnmapViewOfFile(Bytes);
        }
        if (Mapping != nullptr) {
            CloseHandle(Mapping);
        }
        if (File != INVALID_HANDLE_VALUE) {
            CloseHandle(File);
        }
    }
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: quorvin-floor ARCHIVE FOLDER\n", stderr);
        return 2;
    }
    const std::wstring PakFile = argv[1];
    const std::wstring Dir = argv[2];

    TMappedArchive Archive;
    Archive.File = CreateFileW(PakFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER FileSize{};
    if (Archive.File == INVALID_HANDLE_VALUE || !GetFileSizeEx(Archive.File, &FileSize)) {
        return Fail("cannot open", PakFile);
    }
    Archive.Size = static_cast<std::uint64_t>(FileSize.QuadPart);
    if (Archive.Size < kTableStart) {
        std::fprintf(stderr, "quorvin-floor: %ls holds no whole header\n", PakFile.c_str());
        return 1;
    }
    Archive.Mapping = CreateFileMappingW(Archive.File, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (Archive.Mapping != nullptr) {
        Archive.Bytes = static_cast<const unsigned char*>(
            MapViewOfFile(Archive.Mapping, FILE_MAP_READ, 0, 0, 0));
    }
    if (Archive.Bytes == nullptr) {
        return Fail("cannot map", PakFile);
    }
    const std::int32_t Count = DecodeLE32(Archive.Bytes + 4);
    const int Digits = std::snprintf(nullptr, 0, "%d", Count);
    // A table cut short ends the walk where the archive ends.
    const std::uint64_t Records =
        Count <= 0 ? 0
                   : std::min<std::uint64_t>(static_cast<std::uint64_t>(Count),
                                             (Archive.Size - kTableStart) / kRecordBytes);

    if (!CreateDirectoryW(Dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return Fail("cannot create folder", Dir);
    }
    const std::wstring LogPath = Dir + L"\\Extract.log";
    if (!AppendLogLine(LogPath, "=== Start ===\r\n")) {
        return Fail("cannot write", LogPath);
    }

    // The folder part of the path is set once; each entry puts its name after it.
    std::wstring Path = Dir + L"\\";
    const std::size_t NameAt = Path.size();
    for (std::uint64_t i = 0; i < Records; ++i) {
        const std::uint64_t RecordPos = kTableStart + kRecordBytes * i;
        const unsigned char* Record = Archive.Bytes + RecordPos;
        const std::int32_t Code = DecodeLE32(Record);
        const std::int32_t Offset = DecodeLE32(Record + 4);
        const std::int32_t DataSize = DecodeLE32(Record + 8);
        if (Code == 0 || Offset == 0 || DataSize == 0) {
            continue;
        }

        char Name[64];
        const int NameLength =
            FormatName(Name, sizeof Name, static_cast<std::int32_t>(i), Digits, Code);
        Path.resize(NameAt);
        Path.append(Name, Name + NameLength);
        const HANDLE Output = CreateFileW(Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Output == INVALID_HANDLE_VALUE) {
            return Fail("cannot create", Path);
        }
        // As much of the entry as the archive holds; none for a negative offset or size.
        DWORD Length = 0;
        if (Offset > 0 && DataSize > 0 && static_cast<std::uint64_t>(Offset) < Archive.Size) {
            Length = static_cast<DWORD>(
                std::min<std::uint64_t>(static_cast<std::uint64_t>(DataSize),
                                        Archive.Size - static_cast<std::uint64_t>(Offset)));
        }
        DWORD Written = 0;
        if (Length > 0 && (!WriteFile(Output, Archive.Bytes + Offset, Length, &Written, nullptr) ||
                           Written != Length)) {
            CloseHandle(Output);
            return Fail("cannot write", Path);
        }
        if (!CloseHandle(Output)) {
            return Fail("cannot close", Path);
        }

        char Line[128];
        const int LineLength = std::snprintf(
            Line, sizeof Line, "%s [%08X]: %08X, %08X\r\n", Name, static_cast<unsigned>(RecordPos),
            static_cast<unsigned>(Offset), static_cast<unsigned>(DataSize));
        if (!AppendLogLine(LogPath, Line, static_cast<std::size_t>(LineLength))) {
            return Fail("cannot write", LogPath);
        }
    }
    if (!AppendLogLine(LogPath, "=== Finish ===\r\n")) {
        return Fail("cannot write", LogPath);
    }
    return 0;
}
