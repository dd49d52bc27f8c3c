#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TEntryBuffer.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TOutputFile.h"
#include "tests/support/Faults.h"
#include "tests/support/TMemoryStream.h"
#include "tests/support/TestFiles.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quorvin {
namespace {

using test::ErrorOf;
using test::TTempDir;

// Bytes that differ from offset to offset, so that a piece from the wrong place shows.
std::string Pattern(std::size_t Size) {
    std::string Bytes(Size, '\0');
    for (std::size_t i = 0; i < Size; ++i) {
        Bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return Bytes;
}

TEST(TFileStream, ReadsWhatTheFileHoldsWhereverItIsPositioned) {
    TTempDir Dir;
    const std::string Bytes = Pattern(200'000);
    test::WriteFile(Dir / "a", Bytes);
    TFileStream Stream(Dir / "a");
    EXPECT_EQ(Stream.Size(), 200'000);

    // Within the read-ahead, across its end, larger than it, backwards, past the end.
    const struct {
        std::int64_t Offset, Count;
    } Cases[] = {{0, 3},        {4, 4},       {65'530, 12},  {256, 70'000},    {100, 12},
                 {199'990, 20}, {200'000, 1}, {250'000, 12}, {1'000, 150'000}, {65'536, 0}};
    for (const auto& Case : Cases) {
        std::string Got(static_cast<std::size_t>(Case.Count), '\xEE');
        Stream.Seek(Case.Offset);
        const std::int64_t Arrived = Stream.Read(Got.data(), Case.Count);
        const std::int64_t Expected =
            std::clamp<std::int64_t>(200'000 - Case.Offset, 0, Case.Count);
        ASSERT_EQ(Arrived, Expected) << Case.Offset;
        EXPECT_EQ(Got.substr(0, Arrived),
                  Bytes.substr(std::min<std::int64_t>(Case.Offset, 200'000), Arrived))
            << Case.Offset;
        EXPECT_EQ(Stream.Position(), Case.Offset + Arrived);
    }
}

TEST(TFileStream, IsRefusedWhileAnotherHoldsIt) {
    TTempDir Dir;
    test::WriteFile(Dir / "a.pak", "SND");
    TFileStream First(Dir / "a.pak");
    EXPECT_EQ(ErrorOf([&] { TFileStream Second(Dir / "a.pak"); }),
              "Cannot open file \"" + (Dir / "a.pak") +
                  "\". The file is in use by another program");
}

// A pipe in the archive's place: posix/ and win32/SystemFilesTest.cpp.
TEST(TFileStream, NamesThePathAndTheReasonWhenItCannotOpen) {
    TTempDir Dir;
    std::filesystem::create_directory(Dir / "folder");
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Dir / "missing"); }),
              "Cannot open file \"" + (Dir / "missing") + "\". No such file or directory");
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Dir / "folder"); }),
              "Cannot open file \"" + (Dir / "folder") + "\". It is not a regular file");
}

// Copies Count bytes from Offset of Source into a new file and returns that file's bytes.
std::string CopyOut(TStream& Source, const std::string& Target, std::int64_t Offset,
                    std::int64_t Count, std::int64_t ExpectedCopied) {
    TEntryBuffer Buffer;
    TOutputFile Output(Target);
    EXPECT_EQ(Source.CopyTo(Output, Offset, Count, Buffer), ExpectedCopied);
    Output.Commit();
    return test::ReadFile(Target);
}

TEST(CopyTo, CopiesTheRangeAndStopsAtTheEndOfTheSource) {
    TTempDir Dir;
    const std::string Bytes = Pattern(3 * TEntryBuffer::kCapacity + 123);
    const auto Size = std::ssize(Bytes);
    test::WriteFile(Dir / "a", Bytes);
    TFileStream File(Dir / "a");
    test::TMemoryStream Memory(Bytes);

    // The file copies file to file; the memory stream goes through the entry buffer in pieces.
    // A folder on another file system (where there is one) makes the file fall back to the buffer.
    std::vector<std::pair<TStream*, std::string>> Routes = {{&File, Dir.Path()},
                                                            {&Memory, Dir.Path()}};
    if (std::filesystem::is_directory("/dev/shm")) {
        Routes.emplace_back(&File, "/dev/shm");
    }
    const struct {
        std::int64_t Offset, Count, Copied;
    } Cases[] = {{0, Size, Size},
                 {5, 1'000, 1'000},
                 {Size - 10, 1'000'000, 10},
                 {Size, 5, 0},
                 {17, Size, Size - 17}};
    for (const auto& [Source, Folder] : Routes) {
        for (const auto& Case : Cases) {
            const std::string Target = Folder + "/quorvin-copy-" + std::to_string(getpid());
            EXPECT_EQ(CopyOut(*Source, Target, Case.Offset, Case.Count, Case.Copied),
                      Bytes.substr(static_cast<std::size_t>(Case.Offset), Case.Copied))
                << Folder << " " << Case.Offset;
            std::filesystem::remove(Target);
        }
    }
}

// A copy from file to file that fails does not say which side failed: the rest of the entry goes
// through the buffer, where an error of the source is a read error of the source, and one of the
// target a write error of the target.
TEST(CopyTo, BlamesTheSideThatFailed) {
    TTempDir Dir;
    test::WriteFile(Dir / "a", Pattern(200'000));
    const std::string Sep(1, PathDelim);
    const struct {
        sys::TFault Fault;
        std::string Error;
    } Cases[] = {
        {{sys::TCall::PRead, EIO, Sep + "a"},
         "Cannot read file \"" + (Dir / "a") + "\". I/O error 5"},
        {{sys::TCall::Write, EIO, Sep + "out"},
         "Cannot write file \"" + (Dir / "out") + "\". I/O error 5"},
    };
    for (const auto& Case : Cases) {
        sys::InjectFaults({{sys::TCall::CopyFileRange, EIO, Sep + "out"}, Case.Fault});
        TFileStream File(Dir / "a");
        TEntryBuffer Buffer;
        TOutputFile Output(Dir / "out");
        EXPECT_EQ(ErrorOf([&] { File.CopyTo(Output, 0, 200'000, Buffer); }), Case.Error);
        sys::InjectFaults({});
    }
}

TEST(TFileStream, IsRefusedOnlyByALockAnotherHolds) {
    TTempDir Dir;
    test::WriteFile(Dir / "a.pak", "SND");
    // A file system that locks nothing (NFS answers EBADF) reads the archive unlocked.
    sys::InjectFaults({{sys::TCall::Lock, EBADF, "a.pak"}});
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Dir / "a.pak"); }), "(no error)");
    sys::InjectFaults({{sys::TCall::Lock, EWOULDBLOCK, "a.pak"}});
    EXPECT_EQ(ErrorOf([&] { TFileStream Stream(Dir / "a.pak"); }),
              "Cannot open file \"" + (Dir / "a.pak") +
                  "\". The file is in use by another program");
    sys::InjectFaults({});
}

// The copy comes back to its caller between pieces, so that a window can run its events during
// a large entry: at least every kCopyPiece bytes, and never for an entry of one piece.
TEST(CopyTo, ComesBackBetweenPiecesOfALargeCopyOnly) {
    TTempDir Dir;
    const std::int64_t Large = 2 * TStream::kCopyPiece + TStream::kCopyPiece / 2 + 7;
    const std::string Bytes = Pattern(static_cast<std::size_t>(Large));
    test::WriteFile(Dir / "a", Bytes);
    TFileStream File(Dir / "a");
    test::TMemoryStream Memory(Bytes);
    const struct {
        const char* Route;
        TStream* Source;
        std::vector<sys::TFault> Faults;
    } Routes[] = {
        {"file to file", &File, {}},
        {"through the buffer", &File, {{sys::TCall::CopyFileRange, EXDEV}}},
        {"from memory", &Memory, {}},
    };
    const std::int64_t OnePiece =
        std::min<std::int64_t>(TStream::kCopyPiece, TEntryBuffer::kCapacity);
    for (const auto& [Route, Source, Faults] : Routes) {
        for (const std::int64_t Count : {Large, OnePiece, std::int64_t{1}}) {
            sys::InjectFaults(Faults);
            const std::string Target = Dir / "out";
            std::vector<std::int64_t> SizesSeen;
            {
                TEntryBuffer Buffer;
                TOutputFile Output(Target);
                // The file has no name before it is complete: its size is asked of it.
                Source->CopyTo(Output, 0, Count, Buffer, [&] {
                    struct stat Info {};
                    EXPECT_EQ(sys::FStat(Output.Handle(), &Info), 0);
                    SizesSeen.push_back(static_cast<std::int64_t>(Info.st_size));
                });
                Output.Commit();
            }
            sys::InjectFaults({});
            EXPECT_EQ(test::ReadFile(Target), Bytes.substr(0, static_cast<std::size_t>(Count)));
            std::filesystem::remove(Target); // the next copy writes its file in place as well
            if (Count <= OnePiece) {
                EXPECT_TRUE(SizesSeen.empty()) << Route << " " << Count;
                continue;
            }
            ASSERT_GE(SizesSeen.size(), 2u) << Route;
            SizesSeen.push_back(Count);
            std::int64_t Before = 0;
            for (const std::int64_t Size : SizesSeen) {
                EXPECT_GT(Size, Before) << Route;
                EXPECT_LE(Size - Before, TStream::kCopyPiece) << Route;
                Before = Size;
            }
        }
    }
}

} // namespace
} // namespace quorvin
