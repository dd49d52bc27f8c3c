/*
 * Tests a full unpack run by building small archives in memory, writing them to disk, running the
 * unpacker on them and comparing what it leaves behind. Each test checks some mix of the files in
 * the output folder, the text of Extract.log, and the calls recorded by the test host (resets,
 * progress, event runs, errors). The expected hex numbers follow from the layout: the record table
 * starts at 0x100, a record takes 12 bytes, and entry data follows the table in the order it was
 * added. The log is appended to, so tests that run several cases clear the output folder between
 * them.
 */
#include "runtime/FileSystem.h"
#include "runtime/TStream.h"
#include "tests/archive/RunFixture.h"

#include <algorithm>
#include <filesystem>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using TUnpackRun = TRunFixture;

// Twelve records: live ones of several kinds, records with one zero field each, a record that
// points far into the file (0x1F40), and one that points back into another entry's data.
std::string TwelveRecordArchive() {
    // Twelve records of 12 bytes end at 0x100 + 0x90 = 0x190, where the first data begins. Adding,
    // removing or resizing an entry shifts the later offsets, and with them the log lines expected
    // by the test and the hand-written 0x190 values.
    std::string Bytes = TPakBuilder("SND")
                            .Entry(0x20, "RIFF0123456789ab") // data at 0x190
                            .Empty()
                            .Entry(0x21, "ID3mp3") // 0x1A0
                            .Record(0x20, 0, 5)
                            .Record(0, 0x190, 5)
                            .Record(0x21, 0x190, 0)
                            .Entry(5, "five")           // 0x1A6
                            .Record(0x21, 0x1F40, 0x2A) // below
                            .Entry(0x1A2, "x")          // 0x1AA
                            .Entry(-1, "neg")           // 0x1AB
                            .Record(0x10, 0x190, 4)
                            .Empty()
                            .Build();
    // The built part ends at 0x1AE, so padding to 0x1F40 makes the 0x2A sevens start exactly where
    // record 7 points.
    Bytes.resize(0x1F40, '\0');
    return Bytes + std::string(0x2A, '7');
}

// Records 1, 3, 4, 5 and 11 have at least one zero field and must leave no file, log line or
// progress call. Their numbers are not reused, so the names jump from 00 to 02 and from 02 to 06.
TEST_F(TUnpackRun, CopiesEveryLiveEntryIntoItsNumberedFileAndLogsIt) {
    WriteFile(PakPath, TwelveRecordArchive());
    ASSERT_EQ(Run(), "");

    // Kinds 0x20 and 0x21 become wav and mp3, while other kinds become upper-case hex of at least
    // two digits: 5 gives 05, 0x1A2 gives 1A2 and -1 gives FFFFFFFF. Twelve records give two-digit
    // file numbers; the smaller archives below give one digit.
    EXPECT_EQ(ListDir(OutDir),
              (std::vector<std::string>{"00.wav", "02.mp3", "06.05", "07.mp3", "08.1A2",
                                        "09.FFFFFFFF", "10.10", "Extract.log"}));
    EXPECT_EQ(Out("00.wav"), "RIFF0123456789ab");
    EXPECT_EQ(Out("02.mp3"), "ID3mp3");
    EXPECT_EQ(Out("06.05"), "five");
    EXPECT_EQ(Out("07.mp3"), std::string(0x2A, '7'));
    EXPECT_EQ(Out("08.1A2"), "x");
    EXPECT_EQ(Out("09.FFFFFFFF"), "neg");
    // Record 10 takes 4 bytes from 0x190, the start of entry 0's data, so both files share those
    // bytes.
    EXPECT_EQ(Out("10.10"), "RIFF");

    // A line holds the file name, the position of the record in brackets, then the data offset and
    // size. Record 2 sits at 0x100 + 2 * 12 = 0x118.
    EXPECT_EQ(
        Log(),
        LogLines({"=== Start ===", "00.wav [00000100]: 00000190, 00000010",
                  "02.mp3 [00000118]: 000001A0, 00000006", "06.05 [00000148]: 000001A6, 00000004",
                  "07.mp3 [00000154]: 00001F40, 0000002A", "08.1A2 [00000160]: 000001AA, 00000001",
                  "09.FFFFFFFF [0000016C]: 000001AB, 00000003",
                  "10.10 [00000178]: 00000190, 00000004", "=== Finish ==="}));

    // The reset gets the size of the whole table, skipped records included.
    EXPECT_EQ(Host.Resets, std::vector{12});
    const std::vector<std::pair<std::int32_t, std::string>> Shown = {
        {0, OutDir + PathDelim + "00.wav"}, {2, OutDir + PathDelim + "02.mp3"},
        {6, OutDir + PathDelim + "06.05"},  {7, OutDir + PathDelim + "07.mp3"},
        {8, OutDir + PathDelim + "08.1A2"}, {9, OutDir + PathDelim + "09.FFFFFFFF"},
        {10, OutDir + PathDelim + "10.10"},
    };
    EXPECT_EQ(Host.Progress, Shown);
    EXPECT_TRUE(Host.Errors.empty());
}

// A reader that takes too many or too few bytes per record goes wrong from the second one on.
TEST_F(TUnpackRun, WalksTablesOfOneAndOfTwoRecords) {
    for (const int Count : {1, 2}) {
        SCOPED_TRACE(Count);
        TPakBuilder Builder("MDL");
        for (int i = 0; i < Count; ++i) {
            Builder.Entry(0x3D, "model " + std::to_string(i));
        }
        WriteArchive(Builder);
        // Without this the second pass would append to the log of the first and the exact
        // comparison would fail.
        fs::remove_all(OutDir);
        ASSERT_EQ(Run(), "");
        EXPECT_EQ(Out("0.3D"), "model 0");
        if (Count == 2) {
            EXPECT_EQ(Out("1.3D"), "model 1");
            // Two records push the data to 0x118, and the seven bytes of "model 0" put the next
            // entry at 0x11F. With one record the data starts at 0x10C.
            EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.3D [00000100]: 00000118, 00000007",
                                       "1.3D [0000010C]: 0000011F, 00000007", "=== Finish ==="}));
        } else {
            EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.3D [00000100]: 0000010C, 00000007",
                                       "=== Finish ==="}));
        }
    }
}

TEST_F(TUnpackRun, AnEmptyArchiveMakesTheFolderAndTheTwoLogLines) {
    WriteArchive(TPakBuilder("TEX"));
    // None of the nested folders exists yet, so the run has to create the whole chain even though
    // there is nothing to extract.
    const std::string Deep = OutDir + "/one/two/three";
    ASSERT_EQ(Run(Deep), "");
    EXPECT_EQ(ListDir(Deep), std::vector<std::string>{"Extract.log"});
    EXPECT_EQ(ReadFile(LogPath(Deep)), LogLines({"=== Start ===", "=== Finish ==="}));
    // The reset still happens for an empty table, with a count of zero.
    EXPECT_EQ(Host.Resets, std::vector{0});
    EXPECT_TRUE(Host.Progress.empty());
}

TEST_F(TUnpackRun, AddsToAnExistingLogAndReplacesExistingFiles) {
    // The first text is 17 bytes (0x11) and the second 6, so a file overwritten without being
    // truncated would keep a tail and fail the check.
    WriteArchive(TPakBuilder("SND").Entry(0x20, "first run, longer"));
    ASSERT_EQ(Run(), "");
    WriteArchive(TPakBuilder("SND").Entry(0x20, "second"));
    ASSERT_EQ(Run(), "");

    EXPECT_EQ(Out("0.wav"), "second");
    EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.wav [00000100]: 0000010C, 00000011",
                               "=== Finish ===", "=== Start ===",
                               "0.wav [00000100]: 0000010C, 00000006", "=== Finish ==="}));
}

TEST_F(TUnpackRun, AlwaysAddsTheSeparatorToTheFolderText) {
    WriteArchive(TPakBuilder("SND").Entry(0x21, "abc"));
    ASSERT_EQ(Run(OutDir + "/"), "");
    // The path shown keeps both separators, yet the file and log are still found through the plain
    // folder name.
    EXPECT_EQ(Host.Progress.at(0).second, OutDir + "/" + PathDelim + "0.mp3");
    EXPECT_EQ(Out("0.mp3"), "abc");
    EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.mp3 [00000100]: 0000010C, 00000003",
                               "=== Finish ==="}));
}

// The entry being shown when the stop arrives is still copied and logged, and the closing log line
// is still written. Stopping at 3, the last record, gives the same files as a full run but leaves
// the host marked as stopped.
TEST_F(TUnpackRun, AStopAskedWhileAnEntryIsShownEndsTheRunAfterThatEntry) {
    WriteArchive(TPakBuilder("SND").Entry(0x20, "a").Empty().Entry(0x20, "c").Entry(0x20, "d"));
    // Four records, the empty one included, place the data at 0x100 + 4 * 12 = 0x130.
    const std::string Line0 = "0.wav [00000100]: 00000130, 00000001";
    const std::string Line2 = "2.wav [00000118]: 00000131, 00000001";
    const std::string Line3 = "3.wav [00000124]: 00000132, 00000001";
    const struct {
        std::int32_t StopAt;
        std::vector<std::string> Files;
        std::string Log;
    } Cases[] = {
        {0, {"0.wav", "Extract.log"}, LogLines({"=== Start ===", Line0, "=== Finish ==="})},
        {2,
         {"0.wav", "2.wav", "Extract.log"},
         LogLines({"=== Start ===", Line0, Line2, "=== Finish ==="})},
        {3,
         {"0.wav", "2.wav", "3.wav", "Extract.log"},
         LogLines({"=== Start ===", Line0, Line2, Line3, "=== Finish ==="})},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.StopAt);
        fs::remove_all(OutDir);
        // A new host for each case keeps the stop flag and recorded progress of the previous case
        // out of this one.
        TTestHost Stopping;
        Stopping.StopAt = Case.StopAt;
        Stopping.Unpack(PakPath, OutDir);
        EXPECT_EQ(ListDir(OutDir), Case.Files);
        EXPECT_EQ(Log(), Case.Log);
        EXPECT_EQ(Stopping.Progress.back().first, Case.StopAt);
        EXPECT_TRUE(Stopping.Stopped());
    }
}

TEST_F(TUnpackRun, ALargeEntryLetsEventsRunWhileItIsCopiedAndAStopThereLetsItFinish) {
    // Two full pieces and 5 bytes need three copies, which leaves two gaps where events can run.
    // The logged size 0x400005 ties the test to a piece of 0x200000 bytes, so changing kCopyPiece
    // means updating Line1 and Line2.
    const std::string Large(static_cast<std::size_t>(2 * TStream::kCopyPiece + 5), 'L');
    TPakBuilder Builder("SND");
    Builder.Entry(0x20, "a").Entry(0x21, Large).Entry(0x20, "c");
    WriteArchive(Builder);
    const std::string Line0 = "0.wav [00000100]: 00000124, 00000001";
    const std::string Line1 = "1.mp3 [0000010C]: 00000125, 00400005";
    // The data of entry 2 starts right after the large one: 0x125 + 0x400005 = 0x40012A.
    const std::string Line2 = "2.wav [00000118]: 0040012A, 00000001";
    for (const bool Stop : {false, true}) {
        SCOPED_TRACE(Stop);
        fs::remove_all(OutDir);
        TTestHost Stopping;
        if (Stop) {
            // Zero means the first event run, not record 0, which is too small to cause one. The
            // stop therefore lands in the middle of entry 1.
            Stopping.StopAtEventRun = 0;
        }
        Stopping.Unpack(PakPath, OutDir);
        // Only the large entry comes back between pieces, two times at least.
        ASSERT_GE(Stopping.EventRuns.size(), 2u);
        EXPECT_EQ(std::count(Stopping.EventRuns.begin(), Stopping.EventRuns.end(), 1),
                  std::ssize(Stopping.EventRuns));
        // Checked with and without the stop, since a stop between pieces must not cut the file
        // short.
        EXPECT_EQ(Out("1.mp3"), Large);
        if (Stop) {
            EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"0.wav", "1.mp3", "Extract.log"}));
            EXPECT_EQ(Log(), LogLines({"=== Start ===", Line0, Line1, "=== Finish ==="}));
        } else {
            EXPECT_EQ(Log(), LogLines({"=== Start ===", Line0, Line1, Line2, "=== Finish ==="}));
        }
    }
}

// A path that is empty, missing or a folder gives the message with the path in brackets. A file
// with an unknown signature, or one too short to hold the three letters, gives the message about
// the type.
TEST_F(TUnpackRun, TheTwoExpectedFailuresAreShownAndCreateNothing) {
    fs::create_directory(Temp / "folder.pak");
    WriteFile(Temp / "other.pak", TPakBuilder("PAK").Entry(0x20, "x").Build());
    WriteFile(Temp / "short.pak", "SN");
    const struct {
        std::string Archive, Message;
    } Cases[] = {
        {"", "Файл указан неверно []"},
        {Temp / "missing.pak", "Файл указан неверно [" + (Temp / "missing.pak") + "]"},
        {Temp / "folder.pak", "Файл указан неверно [" + (Temp / "folder.pak") + "]"},
        {Temp / "other.pak", "Данный тип PAK-файлов не поддерживается :("},
        {Temp / "short.pak", "Данный тип PAK-файлов не поддерживается :("},
    };
    for (const auto& Case : Cases) {
        TTestHost Fresh;
        // These failures reach the user through the host's error list, not as exceptions.
        EXPECT_NO_THROW(Fresh.Unpack(Case.Archive, OutDir));
        EXPECT_EQ(Fresh.Errors, std::vector{Case.Message}) << Case.Archive;
        // Both checks must come before the output folder is made and before the progress reset. No
        // case creates the folder, so the loop needs no cleanup.
        EXPECT_FALSE(fs::exists(OutDir)) << Case.Archive;
        EXPECT_TRUE(Fresh.Resets.empty());
    }
}

} // namespace
} // namespace quorvin::test
