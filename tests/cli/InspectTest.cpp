// quorvin-unpack --list and --test as their users run them: what they print, their exit status,
// and that they leave every file as it was.

#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"
#include "tests/cli/DamagedArchive.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

// Runs the list and test options through RunCli against archives written into a temporary folder,
// and compares exit status and output text exactly. Each test writes the archives it needs before
// its first run; gtest builds a new fixture for each test, so no file carries over. Listing ends
// with status 0 even when records are damaged, while testing the same bytes ends with 3. What is
// no archive gives 1, and an archive that another stream holds gives 2.
class TInspect : public ::testing::Test {
protected:
    // PakPath is built from Temp while the fixture is constructed, and members are initialised in
    // declaration order, so Temp has to stay above it.
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
};

// The record table starts at 256 with 12 bytes a record, so six records put the first data at 256
// + 6 * 12 = 328, and the archive ends at 332. Entry 4 asks for 10 bytes from 331 and gets 1. The
// summary's 7 bytes are those held, 4 + 2 + 1, not the sizes the records claim.
TEST_F(TInspect, ListsEveryRecordWithItsState) {
    WriteFile(PakPath, DamagedArchive());
    const TResult Result = RunCli({"--list", PakPath});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "");
    EXPECT_EQ(Result.Out, "Index  Name   Type  Record  Data at  Size  State\n"
                          "    0  0.wav    20     256      328     4  ok\n"
                          "    1  -        00     268        0     0  empty\n"
                          "    2  2.wav    20     280      256    -1  no data\n"
                          "    3  3.1A2   1A2     292      328     2  ok\n"
                          "    4  4.mp3    21     304      331    10  cut (holds 1)\n"
                          "    5  5.wav    20     316       -5     3  bad offset\n"
                          "sound archive: 5 live entries, 1 empty record, 2 damaged, 7 bytes\n");

    // The tab-separated form drops the heading and the summary and adds a last field, the bytes
    // really held: entry 4 has size 10 but ends in 1, entry 2 has size -1 and ends in 0.
    const TResult Tsv = RunCli({"-l", "--tsv", PakPath});
    EXPECT_EQ(Tsv.Status, 0) << Tsv.Err;
    EXPECT_EQ(Tsv.Out, "0\t0.wav\t20\t256\t328\t4\tok\t4\n"
                       "1\t-\t00\t268\t0\t0\tempty\t0\n"
                       "2\t2.wav\t20\t280\t256\t-1\tno data\t0\n"
                       "3\t3.1A2\t1A2\t292\t328\t2\tok\t2\n"
                       "4\t4.mp3\t21\t304\t331\t10\tcut\t1\n"
                       "5\t5.wav\t20\t316\t-5\t3\tbad offset\t0\n");
}

TEST_F(TInspect, ListsNamesAsTheRunMakesThemAndTellsATableCutShort) {
    TPakBuilder Builder("MDL");
    // Count makes the archive claim 12 entries while its table holds one. Names are padded for the
    // claimed number: index 11 needs two digits, so the lone entry is 00.30, not 0.30.
    Builder.Entry(0x30, "mesh").Count(12);
    WriteFile(PakPath, Builder.Build());
    const TResult Result = RunCli({"-l", PakPath});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, "Index  Name   Type  Record  Data at  Size  State\n"
                          "    0  00.30    30     256      268     4  ok\n"
                          "model archive: 1 live entry, 0 empty records, 0 damaged, 4 bytes; "
                          "the table ends after record 1 of 12: the archive is cut short\n");
}

// Shared bytes are counted in one note, so that damage is not buried under them; -v lists them,
// -q leaves the problems only.
TEST_F(TInspect, TestReportsEachProblemAndAVerdict) {
    // Damaged entries, a table that ends early and a negative count give status 3; overlaps alone
    // leave it 0. In the shared rows the second record points at 256 + 24 = 280, just past two
    // 12-byte records, where the first entry's 4 bytes lie.
    const struct {
        const char* Name;
        std::string Archive;
        int Status;
        std::string Out;
        // Stays null in rows that need no further option; otherwise it is put in front of --test.
        const char* Detail = nullptr;
    } Cases[] = {
        {"damaged", DamagedArchive(), 3,
         "4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "5.wav is empty: its data offset -5 lies outside the archive\n"
         "note: 2 pairs of entries share bytes, which is no damage (-v lists them)\n"
         "damaged: 2 of 5 live entries (2 overlapping pairs noted)\n"},
        {"damaged, verbose", DamagedArchive(), 3,
         "4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "5.wav is empty: its data offset -5 lies outside the archive\n"
         "note: 0.wav and 3.1A2 share 2 bytes from offset 328\n"
         "note: 0.wav and 4.mp3 share 1 byte from offset 331\n"
         "damaged: 2 of 5 live entries (2 overlapping pairs noted)\n",
         "-v"},
        {"damaged, quiet", DamagedArchive(), 3,
         "4.mp3 holds 1 of 10 bytes: the archive ends first\n"
         "5.wav is empty: its data offset -5 lies outside the archive\n",
         "--quiet"},
        {"clean", TPakBuilder("TEX").Entry(0x10, "tex").Empty().Entry(0x10, "ture").Build(), 0,
         "no damage found: 2 live entries\n"},
        {"shared data is no damage",
         TPakBuilder("SND").Entry(0x20, "same").Record(0x20, 256 + 24, 4).Build(), 0,
         "note: 1 pair of entries shares bytes, which is no damage (-v lists them)\n"
         "no damage found: 2 live entries (1 overlapping pair noted)\n"},
        {"shared data, quiet",
         TPakBuilder("SND").Entry(0x20, "same").Record(0x20, 256 + 24, 4).Build(), 0, "", "-q"},
        {"table cut short", TPakBuilder("SND").Entry(0x20, "a").Count(250).Build(), 3,
         "the table ends after record 1 of 250: the archive is cut short\n"
         "damaged: the table ends early\n"},
        {"negative count", TPakBuilder("SND").Entry(0x20, "a").Count(-1).Build(), 3,
         "the archive's entry count is negative (-1)\n"
         "damaged: the entry count is negative\n"},
        {"no entries", TPakBuilder("MDL").Build(), 0, "no damage found: 0 live entries\n"},
    };
    for (const auto& Case : Cases) {
        WriteFile(PakPath, Case.Archive);
        std::vector<std::string> Args = {"--test", PakPath};
        if (Case.Detail != nullptr) {
            Args.insert(Args.begin(), Case.Detail);
        }
        const TResult Result = RunCli(Args);
        EXPECT_EQ(Result.Status, Case.Status) << Case.Name << ": " << Result.Err;
        EXPECT_EQ(Result.Out, Case.Out) << Case.Name;
        // The problems found are the answer asked for, so they go to standard output; standard
        // error stays empty even at status 3.
        EXPECT_EQ(Result.Err, "") << Case.Name;
    }
}

TEST_F(TInspect, RefusesWhatIsNoArchiveAsARunDoes) {
    // Built like the other archives, but its mark is none of SND, TEX and MDL.
    WriteFile(Temp / "other.pak", TPakBuilder("PAK").Build());
    for (const char* Option : {"-l", "-t"}) {
        const TResult Missing = RunCli({Option, Temp / "none.pak"});
        EXPECT_EQ(Missing.Status, 1) << Option;
        EXPECT_EQ(Missing.Err, "quorvin-unpack: " + (Temp / "none.pak") + ": no such file\n");
        const TResult Other = RunCli({Option, Temp / "other.pak"});
        EXPECT_EQ(Other.Status, 1) << Option;
        EXPECT_EQ(Other.Err, "quorvin-unpack: " + (Temp / "other.pak") +
                                 ": not a sound, texture or model archive\n");
        EXPECT_EQ(Other.Out, "") << Option;
    }
}

// The archive is shared with other readers, nothing is made or changed, and a run holding the
// archive keeps it to itself.
TEST_F(TInspect, ReadsBesideOtherReadersAndWritesNothing) {
    const std::string Bytes = DamagedArchive();
    WriteFile(PakPath, Bytes);
    {
        // Stays open through both runs, so each must open the archive in a way that admits another
        // reader. The braces end this stream before the one below takes the same file.
        const TFileStream OtherReader(PakPath, TFileSharing::Readers);
        EXPECT_EQ(RunCli({"-l", PakPath}).Status, 0);
        EXPECT_EQ(RunCli({"-t", PakPath}).Status, 3);
    }
    // The whole folder is compared, so a log or output folder left beside the archive would fail
    // here.
    EXPECT_EQ(ListDir(Temp.Path()), std::vector<std::string>{"sound.pak"});
    EXPECT_EQ(ReadFile(PakPath), Bytes);

    // No sharing mode is given here, and the default keeps the listing out.
    const TFileStream Run(PakPath);
    const TResult Held = RunCli({"-l", PakPath});
    EXPECT_EQ(Held.Status, 2);
    EXPECT_EQ(Held.Err, "quorvin-unpack: cannot open \"" + PakPath +
                            "\": The file is in use by another program\n");
}

} // namespace
} // namespace quorvin::test
