// Archives whose records point past their end: only the bytes the archive holds come out, a
// table longer than the file ends the walk, and the host hears of every piece of damage.

#include "archive/TableSurvey.h"
#include "tests/archive/RunFixture.h"

#include <algorithm>
#include <filesystem>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using TDamagedArchive = TRunFixture;

TEST_F(TDamagedArchive, EntryDataPastTheEndGivesOnlyTheBytesThereAre) {
    // The header and a table of six records take 328 bytes; 100 data bytes follow.
    std::string Bytes = TPakBuilder("SND")
                            .Record(0x20, 400, 50)         // 28 bytes there
                            .Record(0x20, 428, 10)         // starts at the very end
                            .Record(0x20, 5000, 10)        // starts past the end
                            .Record(0x20, -16, 10)         // top bit set
                            .Record(0x20, 328, -1)         // negative size
                            .Record(0x20, 330, 0x7FFFFFFF) // claims 2 GiB of a tiny file
                            .Build();
    ASSERT_EQ(Bytes.size(), 328u);
    for (int i = 0; i < 100; ++i) {
        Bytes += static_cast<char>('A' + i % 26);
    }
    WriteFile(PakPath, Bytes);
    ASSERT_EQ(Run(), "");

    EXPECT_EQ(Out("0.wav"), Bytes.substr(400));
    EXPECT_EQ(Out("1.wav"), "");
    EXPECT_EQ(Out("2.wav"), "");
    EXPECT_EQ(Out("3.wav"), "");
    EXPECT_EQ(Out("4.wav"), "");
    EXPECT_EQ(Out("5.wav"), Bytes.substr(330));
    // Every entry is still shown and logged with its record's own fields.
    EXPECT_EQ(Host.Progress.size(), 6u);
    // Damage is told apart from the format's own "no data".
    const struct {
        TEntryState State;
        std::int64_t Stored;
    } Extents[] = {{TEntryState::Cut, 28},      {TEntryState::BadOffset, 0},
                   {TEntryState::BadOffset, 0}, {TEntryState::BadOffset, 0},
                   {TEntryState::NoData, 0},    {TEntryState::Cut, 98}};
    ASSERT_EQ(Host.Written.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Host.Written[i].Index, static_cast<std::int32_t>(i));
        EXPECT_EQ(Host.Written[i].Extent.State, Extents[i].State) << i;
        EXPECT_EQ(Host.Written[i].Extent.Stored, Extents[i].Stored) << i;
    }
    EXPECT_EQ(Host.Damage().IncompleteFiles, 5);
    EXPECT_EQ(Host.Damage().TableEndsAfter, -1);
    EXPECT_TRUE(Host.TableCuts.empty());
    EXPECT_EQ(
        Log(),
        LogLines({"=== Start ===", "0.wav [00000100]: 00000190, 00000032",
                  "1.wav [0000010C]: 000001AC, 0000000A", "2.wav [00000118]: 00001388, 0000000A",
                  "3.wav [00000124]: FFFFFFF0, 0000000A", "4.wav [00000130]: 00000148, FFFFFFFF",
                  "5.wav [0000013C]: 0000014A, 7FFFFFFF", "=== Finish ==="}));
}

TEST_F(TDamagedArchive, ATableLongerThanTheFileEndsAtItsLastWholeRecord) {
    const struct {
        const char* Name;
        std::int32_t Count;
        std::size_t CutBytes; // taken off the end of the archive
        std::vector<std::string> Files;
        std::int32_t Whole; // records the table holds whole
    } Cases[] = {
        {"count beyond the table", 5, 0, {"0.wav", "1.wav", "Extract.log"}, 2},
        {"largest count", 2147483647, 0, {"0000000000.wav", "0000000001.wav", "Extract.log"}, 2},
        {"last record cut in half", 2, 6, {"0.wav", "Extract.log"}, 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Two records and no data after them: both point into the header.
        std::string Bytes =
            TPakBuilder("SND").Record(0x20, 10, 4).Record(0x20, 20, 4).Count(Case.Count).Build();
        Bytes.resize(Bytes.size() - Case.CutBytes);
        WriteFile(PakPath, Bytes);
        fs::remove_all(OutDir);
        TTestHost Fresh;
        Fresh.Unpack(PakPath, OutDir);
        EXPECT_EQ(ListDir(OutDir), Case.Files);
        EXPECT_TRUE(ReadFile(LogPath(OutDir)).ends_with("=== Finish ===\r\n"));
        EXPECT_EQ(Fresh.TableCuts,
                  (std::vector<std::pair<std::int32_t, std::int32_t>>{{Case.Whole, Case.Count}}));
        EXPECT_EQ(Fresh.Damage().TableEndsAfter, Case.Whole);
        EXPECT_EQ(Fresh.Damage().IncompleteFiles, 0);
    }
}

TEST_F(TDamagedArchive, AWholeArchiveReportsNoDamageAndANewRunForgetsTheLast) {
    WriteArchive(TPakBuilder("SND").Record(0x20, 5000, 10));
    Host.Unpack(PakPath, OutDir);
    EXPECT_TRUE(Host.Damage().Any());
    WriteArchive(TPakBuilder("SND").Entry(0x20, "whole").Record(0x21, 300, -1).Empty());
    Host.Unpack(PakPath, OutDir);
    EXPECT_FALSE(Host.Damage().Any());
}

// A negative count passes the header test; the host's progress display refuses it and the run
// ends there, but the damage is on record for the front ends that ask.
TEST_F(TDamagedArchive, ANegativeCountIsDamageOnRecordWhenTheHostRefusesIt) {
    const struct {
        std::int32_t Count;
        std::string Error;
    } Cases[] = {
        {-1, "Invalid progress bar range: maximum -1 is below minimum 0"},
        {-2147483647 - 1, "Invalid progress bar range: maximum -2147483648 is below minimum 0"},
        {1, ""},
    };
    for (const auto& Case : Cases) {
        WriteArchive(TPakBuilder("SND").Entry(0x20, "wave").Count(Case.Count));
        EXPECT_EQ(Run(), Case.Error) << Case.Count;
        EXPECT_EQ(Host.Damage().NegativeCount, std::min(Case.Count, 0)) << Case.Count;
        EXPECT_EQ(Host.Damage().Any(), Case.Count < 0) << Case.Count;
        EXPECT_EQ(fs::exists(OutDir), Case.Count > 0) << Case.Count;
        fs::remove_all(OutDir);
    }
}

// What a survey of the table foresees is what a run of every entry meets.
TEST_F(TDamagedArchive, ASurveyForeseesTheDamageOfARun) {
    const struct {
        const char* Name;
        TPakBuilder Builder;
    } Cases[] = {
        {"whole", TPakBuilder("SND").Entry(0x20, "a").Empty().Record(0x21, 300, -1)},
        {"entries past the end", TPakBuilder("SND").Record(0x20, 300, 99).Record(0x20, -7, 1)},
        {"count beyond the table", TPakBuilder("MDL").Entry(0x05, "a").Count(40)},
        {"negative count", TPakBuilder("TEX").Entry(0x05, "a").Count(-3)},
    };
    for (const auto& Case : Cases) {
        WriteArchive(Case.Builder);
        Run();
        const TDamage Foreseen = SurveyArchive(PakPath).Damage();
        EXPECT_EQ(Foreseen.IncompleteFiles, Host.Damage().IncompleteFiles) << Case.Name;
        EXPECT_EQ(Foreseen.TableEndsAfter, Host.Damage().TableEndsAfter) << Case.Name;
        EXPECT_EQ(Foreseen.NegativeCount, Host.Damage().NegativeCount) << Case.Name;
        EXPECT_EQ(Foreseen.Any(), std::string(Case.Name) != "whole") << Case.Name;
        fs::remove_all(OutDir);
    }
}

} // namespace
} // namespace quorvin::test
