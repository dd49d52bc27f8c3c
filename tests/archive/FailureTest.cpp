// Errors that end a run: each leaves what was written in place, closes everything it opened, and
// writes no finish line.

#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"
#include "tests/archive/RunFixture.h"
#include "tests/support/TMemoryStream.h"

#include <filesystem>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using TFailingRun = TRunFixture;

TEST_F(TFailingRun, ErrorsBeforeTheFirstLogLineCreateNothing) {
    fs::create_directory(Temp / "in");
    WriteFile(Temp / "in/neg.pak", TPakBuilder("SND").Count(-5).Build());
    WriteFile(Temp / "in/good.pak", TPakBuilder("SND").Entry(0x20, "x").Build());
    WriteFile(Temp / "in/file", "not a folder");
    const struct {
        std::string Archive, Dir, Error;
    } Cases[] = {
        {Temp / "in/neg.pak", OutDir, "Invalid progress bar range: maximum -5 is below minimum 0"},
        {Temp / "in/good.pak", "", "Unable to create directory"},
        {Temp / "in/good.pak", Temp / "in/file/out", "Invalid filename"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Error);
        TTestHost Fresh;
        try {
            Fresh.Unpack(Case.Archive, Case.Dir);
            ADD_FAILURE() << "the run ended normally";
        } catch (const std::exception& Error) {
            EXPECT_EQ(ErrorText(Error), Case.Error);
        }
        EXPECT_FALSE(fs::exists(OutDir));
        EXPECT_EQ(ListDir(Temp / "in"), (std::vector<std::string>{"file", "good.pak", "neg.pak"}));
        EXPECT_TRUE(Fresh.Progress.empty());
    }
}

TEST_F(TFailingRun, AnOutputFileThatCannotBeMadeEndsTheRunAndKeepsWhatWasWritten) {
    WriteArchive(TPakBuilder("SND").Entry(0x20, "first").Entry(0x21, "second").Entry(0x20, "3"));
    fs::create_directories(OutDir + "/1.mp3"); // a folder where the second file must go
    const int OpenBefore = CountOpenFiles();

    EXPECT_EQ(Run(), "Cannot create file \"" + OutDir + PathDelim + "1.mp3\". Is a directory");

    EXPECT_EQ(CountOpenFiles(), OpenBefore);
    EXPECT_EQ(Out("0.wav"), "first");
    EXPECT_FALSE(fs::exists(OutDir + "/2.wav"));
    EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.wav [00000100]: 00000124, 00000005"}));
    // The archive is closed: another run may open it at once.
    EXPECT_NO_THROW(TFileStream Again(PakPath));
}

TEST_F(TFailingRun, AnArchiveHeldByAnotherRunIsRefused) {
    WriteArchive(TPakBuilder("SND").Entry(0x20, "x"));
    TFileStream Held(PakPath);
    EXPECT_EQ(Run(), "Cannot open file \"" + PakPath + "\". The file is in use by another program");
    EXPECT_FALSE(fs::exists(OutDir));
}

TEST_F(TFailingRun, TheArchiveItselfIsNeverOverwritten) {
    // An archive that sits in the output folder under the name of its own first entry.
    fs::create_directory(OutDir);
    const std::string Archive = OutDir + PathDelim + "0.wav";
    const std::string Bytes = TPakBuilder("SND").Entry(0x20, "payload").Build();
    WriteFile(Archive, Bytes);
    TTestHost Fresh;
    try {
        Fresh.Unpack(Archive, OutDir);
        ADD_FAILURE() << "the archive was overwritten";
    } catch (const TError& Error) {
        EXPECT_EQ(std::string(Error.what()),
                  "Cannot create file \"" + Archive + "\". The file is in use by another program");
    }
    EXPECT_EQ(ReadFile(Archive), Bytes);
}

TEST(RecordPosition, BeyondTwoGibibytesIsARangeCheckError) {
    // A table that lies just below 2 GiB: the first record ends 5 bytes short of 2^31 - 1, the
    // second past it, which no 32-bit seek can reach.
    constexpr std::int64_t Shift = 2147483647 - 268 - 5;
    TTestHost Host;
    TTempDir Temp;
    TMemoryStream Stream(TPakBuilder("SND").Entry(0x20, "one").Entry(0x20, "two").Build(), Shift);
    ASSERT_TRUE(Host.ReadHeader(Stream));
    try {
        TEntryBuffer Buffer;
        Host.ExtractEntries(Stream, Temp.Path(), Buffer);
        FAIL() << "the walk went on";
    } catch (const TError& Error) {
        EXPECT_STREQ(Error.what(), "Range check error");
    }
    EXPECT_EQ(ListDir(Temp.Path()), (std::vector<std::string>{"0.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(Temp / "0.wav"), "one");
}

} // namespace
} // namespace quorvin::test
