// An archive seen as a folder: the files a run would write, name for name and byte for byte, in
// each of the run's modes, read by many threads at once; and no byte once the archive changes,
// also where only the time of its last change shows it, while a rename or a removal changes
// nothing.

#include "archive/ArchiveFolder.h"

#include "archive/ExtractLog.h"
#include "runtime/TFileStream.h"
#include "tests/support/TTestHost.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvin {
namespace {

using namespace test;

using TFiles = std::map<std::string, std::string>;

// What a run with the mode's options writes into a folder, its log apart.
TFiles Unpacked(const std::string& Pak, const std::string& Dir, TFolderMode Mode) {
    TTestHost Host;
    Host.CutHeaders(Mode != TFolderMode::Whole);
    Host.ConvertPayloads(Mode == TFolderMode::Convert);
    Host.Unpack(Pak, Dir);
    TFiles Files;
    for (const std::string& Name : ListDir(Dir)) {
        if (Name != kLogName) {
            Files[Name] = ReadFile(Dir + "/" + Name);
        }
    }
    return Files;
}

// A file of the folder read whole, in pieces of Piece bytes.
std::string ReadWhole(TArchiveFolder& Folder, std::int32_t Record, std::size_t Piece) {
    std::string Bytes;
    std::vector<std::byte> Buffer(Piece);
    for (std::int64_t At = 0;;) {
        const std::int64_t Got = Folder.Read(Record, At, Buffer);
        if (Got == 0) {
            return Bytes;
        }
        Bytes.append(reinterpret_cast<const char*>(Buffer.data()), static_cast<std::size_t>(Got));
        At += Got;
    }
}

TFiles Shown(TArchiveFolder& Folder, std::size_t Piece) {
    TFiles Files;
    for (const std::int32_t Record : Folder.Files()) {
        const std::string Name = Folder.NameOf(Record);
        EXPECT_EQ(Folder.Find(Name), Record) << Name;
        std::string Bytes = ReadWhole(Folder, Record, Piece);
        EXPECT_EQ(Folder.SizeOf(Record), static_cast<std::int64_t>(Bytes.size())) << Name;
        Files[Name] = std::move(Bytes);
    }
    return Files;
}

TArchiveFolder FolderOf(TWatchedArchive& Archive, TFolderMode Mode, std::int64_t CacheBytes) {
    const std::optional<TArchiveHeader> Header = ReadArchiveHeader(Archive.Stream());
    EXPECT_TRUE(Header.has_value());
    return TArchiveFolder(Archive, SurveyTable(Archive.Stream(), *Header), Mode, CacheBytes);
}

// The sample archives, and one whose table ends early and whose last texture is cut short.
std::vector<std::pair<std::string, std::string>> Archives() {
    std::string Cut = TPakBuilder("TEX")
                          .Entry(kSampleTextureCode,
                                 WithGameHeader("QVTEX", MakeTga(8, 8, 24, TPattern::Gradient)))
                          .Empty()
                          .Entry(kSampleAlphaTextureCode,
                                 WithGameHeader("QVTEXA", MakeTga(9, 7, 32, TPattern::Checker)))
                          .Count(5)
                          .Build();
    Cut.resize(Cut.size() - 40);
    return {{"sound", SoundArchive()},
            {"texture", TextureArchive()},
            {"model", ModelArchive()},
            {"cut", Cut}};
}

struct TModeCase {
    const char* Name;
    TFolderMode Mode;
};

class ArchiveFolderTest : public ::testing::TestWithParam<TModeCase> {
protected:
    TTempDir Temp;
};

TEST_P(ArchiveFolderTest, ShowsWhatARunWritesNameForNameAndByteForByte) {
    for (const auto& [Name, Bytes] : Archives()) {
        SCOPED_TRACE(Name);
        const std::string Pak = Temp / (Name + ".pak");
        WriteFile(Pak, Bytes);
        const TFiles Expected = Unpacked(Pak, Temp / (Name + "-out"), GetParam().Mode);
        ASSERT_FALSE(Expected.empty());
        TWatchedArchive Archive(Pak);
        // A cache that holds one converted file at most: the others are made again when read.
        TArchiveFolder Folder = FolderOf(Archive, GetParam().Mode, 1);
        EXPECT_EQ(Shown(Folder, 7), Expected);
        EXPECT_EQ(Shown(Folder, 1 << 16), Expected);
        EXPECT_FALSE(Folder.Find("Extract.log").has_value());
        EXPECT_FALSE(Folder.Find("99.wav").has_value());
    }
}

TEST_P(ArchiveFolderTest, ManyReadersAtOnceGetTheRightBytes) {
    const std::string Pak = Temp / "texture.pak";
    WriteFile(Pak, TextureArchive());
    const TFiles Expected = Unpacked(Pak, Temp / "out", GetParam().Mode);
    TWatchedArchive Archive(Pak);
    TArchiveFolder Folder = FolderOf(Archive, GetParam().Mode, 1);
    std::vector<TFiles> Seen(8);
    {
        std::vector<std::jthread> Readers;
        for (std::size_t i = 0; i < Seen.size(); ++i) {
            Readers.emplace_back([&, i] {
                for (int Round = 0; Round < 4; ++Round) {
                    Seen[i] = Shown(Folder, 3 + i * 97);
                }
            });
        }
    }
    for (const TFiles& Files : Seen) {
        EXPECT_EQ(Files, Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ArchiveFolderTest,
                         ::testing::Values(TModeCase{"whole", TFolderMode::Whole},
                                           TModeCase{"cut_headers", TFolderMode::CutHeaders},
                                           TModeCase{"convert", TFolderMode::Convert}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ArchiveFolder, GivesNoByteOnceTheArchiveHasChanged) {
    TTempDir Temp;
    const std::string Pak = Temp / "sound.pak";
    const std::string Bytes = SoundArchive();
    WriteFile(Pak, Bytes);
    TWatchedArchive Archive(Pak);
    TArchiveFolder Folder = FolderOf(Archive, TFolderMode::Whole, kFolderCacheBytes);
    const std::int32_t First = Folder.Files().front();
    std::vector<std::byte> Buffer(16);
    EXPECT_EQ(Folder.Read(First, 0, Buffer), 16);
    // The same bytes written again, a moment later: the time of the last write is all that says
    // so.
    std::filesystem::last_write_time(FsPath(Pak), std::filesystem::file_time_type::clock::now() +
                                                      std::chrono::seconds(5));
    EXPECT_THROW(Folder.Read(First, 0, Buffer), TArchiveChanged);
    // Nothing to read needs no look at the archive.
    EXPECT_EQ(Folder.Read(First, 1 << 30, Buffer), 0);
}

// Waits until a change of the file Path can no longer be dated as its last one was: the system
// dates changes by a clock that moves every few milliseconds only.
void WaitPastChangeTime(const std::string& Path) {
    struct stat Info {};
    ASSERT_EQ(::stat(Path.c_str(), &Info), 0);
    timespec Now{};
    do {
        std::this_thread::yield();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &Now);
    } while (Now.tv_sec < Info.st_ctim.tv_sec ||
             (Now.tv_sec == Info.st_ctim.tv_sec && Now.tv_nsec <= Info.st_ctim.tv_nsec));
}

// The last byte of the file Path made another, and the time of its last write put back, as
// cp -p, rsync -t --inplace or touch -r leave it: its size and that time are as they were.
void RewriteLastByteKeepingTime(const std::string& Path) {
    struct stat Before {};
    ASSERT_EQ(::stat(Path.c_str(), &Before), 0);
    {
        std::fstream File(Path, std::ios::in | std::ios::out | std::ios::binary);
        File.seekg(-1, std::ios::end);
        const char Last = static_cast<char>(File.get());
        File.seekp(-1, std::ios::end);
        File.put(static_cast<char>(Last ^ 0x5A));
        ASSERT_TRUE(File.flush());
    }
    const timespec Times[2] = {{0, UTIME_OMIT}, Before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path.c_str(), Times, 0), 0);
}

struct TChangeCase {
    const char* What;
    std::function<void(const std::string& Pak, const TTempDir& Temp)> Change;
    bool Noticed;
};

TEST(ArchiveFolder, NoticesAWriteWhoseTimeWasPutBackAndGoesOnThroughARenameOrARemoval) {
    const TChangeCase Cases[] = {
        {"a byte written again, its time put back",
         [](const std::string& Pak, const TTempDir&) { RewriteLastByteKeepingTime(Pak); }, true},
        {"renamed",
         [](const std::string& Pak, const TTempDir& Temp) {
             std::filesystem::rename(FsPath(Pak), FsPath(Temp / "moved.pak"));
         },
         false},
        {"linked",
         [](const std::string& Pak, const TTempDir& Temp) {
             std::filesystem::create_hard_link(FsPath(Pak), FsPath(Temp / "linked.pak"));
         },
         false},
        {"removed", [](const std::string& Pak, const TTempDir&) { ::unlink(Pak.c_str()); }, false},
        // As rsync -t leaves it: a new file under the name, the mounted one removed.
        {"replaced by a rename over it",
         [](const std::string& Pak, const TTempDir& Temp) {
             WriteFile(Temp / "new.pak", SoundArchive() + "x");
             std::filesystem::rename(FsPath(Temp / "new.pak"), FsPath(Pak));
         },
         false},
    };
    for (const TChangeCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TTempDir Temp;
        const std::string Pak = Temp / "sound.pak";
        WriteFile(Pak, SoundArchive());
        WaitPastChangeTime(Pak);
        TWatchedArchive Archive(Pak);
        TArchiveFolder Folder = FolderOf(Archive, TFolderMode::Whole, kFolderCacheBytes);
        const std::int32_t Last = Folder.Files().back();
        const std::string Bytes = ReadWhole(Folder, Last, 1 << 16);
        Case.Change(Pak, Temp);
        if (Case.Noticed) {
            EXPECT_THROW(ReadWhole(Folder, Last, 1 << 16), TArchiveChanged);
        } else {
            EXPECT_EQ(ReadWhole(Folder, Last, 1 << 16), Bytes);
        }
    }
}

// A rename moves on the time of change that a later write is told by.
TEST(ArchiveFolder, NoticesAWriteWhoseTimeWasPutBackAfterARename) {
    TTempDir Temp;
    const std::string Pak = Temp / "sound.pak";
    WriteFile(Pak, SoundArchive());
    WaitPastChangeTime(Pak);
    TWatchedArchive Archive(Pak);
    TArchiveFolder Folder = FolderOf(Archive, TFolderMode::Whole, kFolderCacheBytes);
    const std::int32_t Last = Folder.Files().back();
    const std::string Bytes = ReadWhole(Folder, Last, 1 << 16);
    const std::string Moved = Temp / "moved.pak";
    std::filesystem::rename(FsPath(Pak), FsPath(Moved));
    EXPECT_EQ(ReadWhole(Folder, Last, 1 << 16), Bytes);
    WaitPastChangeTime(Moved);
    RewriteLastByteKeepingTime(Moved);
    EXPECT_THROW(ReadWhole(Folder, Last, 1 << 16), TArchiveChanged);
}

TEST(ConversionCache, LetsTheLeastLatelyUsedGoAndKeepsWhatIsHeld) {
    TConversionCache Cache(250);
    const auto Bytes = [](std::size_t Size) {
        return std::make_shared<const std::vector<std::byte>>(Size);
    };
    const TConvertedBytes Held = Cache.Keep(1, Bytes(100));
    Cache.Keep(2, Bytes(100));
    EXPECT_NE(Cache.Find(1), nullptr); // 1 is now the last used
    Cache.Keep(3, Bytes(100));
    EXPECT_EQ(Cache.Find(2), nullptr);
    EXPECT_NE(Cache.Find(1), nullptr);
    EXPECT_NE(Cache.Find(3), nullptr);
    EXPECT_EQ(Cache.HeldBytes(), 200);
    // A file larger than the bound is kept alone; what a caller holds stays whole.
    Cache.Keep(4, Bytes(300));
    EXPECT_EQ(Cache.Find(1), nullptr);
    EXPECT_EQ(Cache.HeldBytes(), 300);
    EXPECT_EQ(Held->size(), 100u);
    // A second keep of a key gives back the first.
    const TConvertedBytes First = Cache.Find(4);
    EXPECT_EQ(Cache.Keep(4, Bytes(10)), First);
}

} // namespace
} // namespace quorvin
