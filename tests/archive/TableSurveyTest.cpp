// The table read whole for a listing and a check: what each record holds, the totals, and the
// entries that share bytes.

#include "archive/TableSurvey.h"

#include "archive/Overlaps.h"
#include "tests/support/TMemoryStream.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

using test::TMemoryStream;

// Builds the archive in memory, reads its header and then surveys the table from the same stream.
// The kind is checked on every call, so a builder with a signature other than "SND" must come with
// its own Kind.
TTableSurvey Survey(const TPakBuilder& Builder, TArchiveKind Kind = TArchiveKind::Sound) {
    const std::string Bytes = Builder.Build();
    TMemoryStream Stream(Bytes);
    const auto Header = ReadArchiveHeader(Stream);
    EXPECT_TRUE(Header.has_value());
    EXPECT_EQ(Header->Kind, Kind);
    return SurveyTable(Stream, *Header);
}

// Gathers the states in table order, so that one comparison covers every record and a failure
// prints the whole row of them.
std::vector<TEntryState> States(const TTableSurvey& Survey) {
    std::vector<TEntryState> Result;
    for (const auto& View : Survey.Records) {
        Result.push_back(View.Extent.State);
    }
    return Result;
}

TEST(ReadArchiveHeader, NamesTheKindBySignature) {
    EXPECT_EQ(Survey(TPakBuilder("SND")).Header.Kind, TArchiveKind::Sound);
    EXPECT_EQ(Survey(TPakBuilder("TEX"), TArchiveKind::Texture).Header.Kind, TArchiveKind::Texture);
    EXPECT_EQ(Survey(TPakBuilder("MDL"), TArchiveKind::Model).Header.Kind, TArchiveKind::Model);
    // This archive does not go through Survey, which expects a header to be found: an unknown
    // signature gives none.
    TMemoryStream Other(TPakBuilder("PAK").Build());
    EXPECT_FALSE(ReadArchiveHeader(Other).has_value());
}

// One record and two: the walk steps exactly one record at a time.
TEST(SurveyTable, ReadsOneAndTwoRecords) {
    // The table starts at byte 256 and a record takes 12 bytes, so with one record the data starts
    // at 268.
    const TTableSurvey One = Survey(TPakBuilder("SND").Entry(0x21, "abc"));
    ASSERT_EQ(One.Records.size(), 1u);
    EXPECT_EQ(One.Records[0].RecordOffset, 256);
    EXPECT_EQ(One.Records[0].Record.Offset, 268);
    EXPECT_EQ(One.Records[0].Record.Size, 3);

    // Two records move the start of the data to 256 + 2 * 12 = 280. The first entry's 2 bytes lie
    // there, which puts the second at 282.
    const TTableSurvey Two = Survey(TPakBuilder("SND").Entry(0x20, "ab").Entry(0x21, "cde"));
    ASSERT_EQ(Two.Records.size(), 2u);
    EXPECT_EQ(Two.Records[1].Index, 1);
    EXPECT_EQ(Two.Records[1].RecordOffset, 268);
    EXPECT_EQ(Two.Records[1].Record.Code, 0x21);
    EXPECT_EQ(Two.Records[1].Record.Offset, 282);
    EXPECT_EQ(Two.Live, 2);
    EXPECT_EQ(Two.Bytes, 5);
    EXPECT_FALSE(Two.EndedEarly);
}

TEST(SurveyTable, JudgesEveryRecordAndAddsUpTheTotals) {
    // Seven records, then "wave" and "1234": the archive is 256 + 7 * 12 + 8 = 348 bytes long.
    // One entry runs past its end, one starts at it.
    TPakBuilder Builder("SND");
    // Record takes the code, the offset and the size. The data starts at 256 + 7 * 12 = 340, so
    // "wave" fills bytes 340 to 343.
    Builder.Entry(0x20, "wave").Empty().Record(0x20, 300, -1).Record(0x21, 0, 5);
    Builder.Record(0x20, 346, 10).Record(0x20, 348, 1).Record(0x20, -5, 3);
    // The four extra bytes belong to no record of their own. They move the archive's end to 348,
    // which leaves the entry at 346 with 2 of the 10 bytes it claims.
    const std::string Bytes = Builder.Build() + "1234";
    ASSERT_EQ(Bytes.size(), 348u);
    TMemoryStream Stream(Bytes);
    const TTableSurvey Result = SurveyTable(Stream, *ReadArchiveHeader(Stream));

    // A negative size is NoData, while offset 0 counts as Empty even with a size of 5. An offset
    // of 348, the very end, is as bad as a negative one.
    EXPECT_EQ(States(Result), (std::vector{TEntryState::Ok, TEntryState::Empty, TEntryState::NoData,
                                           TEntryState::Empty, TEntryState::Cut,
                                           TEntryState::BadOffset, TEntryState::BadOffset}));
    EXPECT_EQ(Result.Records[4].Extent.Stored, 2);
    // Live counts every record that is not Empty, the damaged ones and the one without data
    // included: 5 + 2 make the 7 records.
    EXPECT_EQ(Result.Live, 5);
    EXPECT_EQ(Result.Empty, 2);
    EXPECT_EQ(Result.Damaged, 3);
    // Only bytes the archive really holds are added up: 4 of "wave" and the 2 stored bytes of the
    // cut entry, not the 10 it claims.
    EXPECT_EQ(Result.Bytes, 4 + 2);
    // An entry without data still gets an output name; an empty record gets none.
    EXPECT_EQ(OutputName(Result, Result.Records[2]), "2.wav");
    EXPECT_EQ(OutputName(Result, Result.Records[1]), "");
}

TEST(SurveyTable, TellsATableThatEndsBeforeItsCount) {
    // A record counts only when all its 12 bytes are there: cut to 256 + 12 + 11 bytes, the table
    // keeps one of its two.
    const struct {
        const char* Name;
        std::string Bytes;
        std::size_t Records;
        bool EndedEarly;
    } Cases[] = {
        {"count beyond the table", TPakBuilder("SND").Entry(0x20, "a").Count(250).Build(), 1, true},
        {"last record cut", TPakBuilder("SND").Empty().Empty().Build().substr(0, 256 + 12 + 11), 1,
         true},
        {"count below the table", TPakBuilder("SND").Empty().Empty().Count(1).Build(), 1, false},
        {"negative count", TPakBuilder("SND").Empty().Count(-1).Build(), 0, false},
        {"no table at all", "SND", 0, false},
    };
    for (const auto& Case : Cases) {
        TMemoryStream Stream(Case.Bytes);
        const TTableSurvey Result = SurveyTable(Stream, *ReadArchiveHeader(Stream));
        EXPECT_EQ(Result.Records.size(), Case.Records) << Case.Name;
        EXPECT_EQ(Result.EndedEarly, Case.EndedEarly) << Case.Name;
        // A negative count yields no records and no early end, yet the table is damaged. This is
        // why TableDamaged is checked apart from EndedEarly.
        EXPECT_EQ(Result.TableDamaged(), Case.EndedEarly || Result.Header.Count < 0) << Case.Name;
    }
}

TEST(SurveyTable, RefusesARecordBeyondTwoGibibytesAsARunDoes) {
    // The table's records sit just below 2 GiB: the second one ends past it.
    TMemoryStream Stream(TPakBuilder("SND").Empty().Empty().Build(), 2147483647 - 256 - 12 - 11);
    const auto Header = ReadArchiveHeader(Stream);
    // The second record would end at 2147483648, one more than a signed 32-bit offset can hold.
    EXPECT_THROW(SurveyTable(Stream, *Header), TError);
}

TEST(FindOverlaps, CountsEveryPairAndListsTheFirst) {
    // A range is its start, its end (not included) and its index in the table. An overlap is the
    // lower index, the higher index, the first shared byte and the number of shared bytes: {0, 10,
    // 0} and {8, 20, 1} share bytes 8 and 9, which gives {0, 1, 8, 2}.
    const struct {
        const char* Name;
        std::vector<TDataRange> Ranges;
        std::int64_t Pairs;
        std::vector<TOverlap> Listed;
    } Cases[] = {
        {"none", {}, 0, {}},
        {"touching ends", {{0, 10, 0}, {10, 20, 1}}, 0, {}},
        {"same data", {{5, 10, 3}, {5, 10, 1}}, 1, {{1, 3, 5, 5}}},
        {"partial", {{0, 10, 0}, {8, 20, 1}}, 1, {{0, 1, 8, 2}}},
        {"nested, later in the table first",
         {{0, 100, 2}, {10, 20, 0}, {30, 40, 1}},
         2,
         {{0, 2, 10, 10}, {1, 2, 30, 10}}},
        {"an empty range overlaps nothing", {{0, 10, 0}, {5, 5, 1}}, 0, {}},
        {"three at once",
         {{0, 10, 0}, {1, 9, 1}, {2, 3, 2}},
         3,
         {{0, 1, 1, 8}, {0, 2, 2, 1}, {1, 2, 2, 1}}},
    };
    for (const auto& Case : Cases) {
        // The limit of 10 lies above the 3 pairs of the largest case, so the list must be complete
        // here.
        const TOverlapReport Report = FindOverlaps(Case.Ranges, 10);
        EXPECT_EQ(Report.Pairs, Case.Pairs) << Case.Name;
        ASSERT_EQ(Report.Listed.size(), Case.Listed.size()) << Case.Name;
        for (std::size_t i = 0; i < Case.Listed.size(); ++i) {
            const TOverlap& Got = Report.Listed[i];
            const TOverlap& Want = Case.Listed[i];
            EXPECT_EQ(std::tie(Got.First, Got.Second, Got.Start, Got.Bytes),
                      std::tie(Want.First, Want.Second, Want.Start, Want.Bytes))
                << Case.Name << " pair " << i;
        }
    }
}

// Every entry pointing at the same data: the pairs grow with the square of the entries, the list
// does not.
TEST(FindOverlaps, CountsManySharedEntriesWithoutListingThemAll) {
    std::vector<TDataRange> Ranges;
    for (std::int32_t i = 0; i < 20'000; ++i) {
        Ranges.push_back({1000, 2000, i});
    }
    const TOverlapReport Report = FindOverlaps(Ranges, 5);
    // Pairs must be the full count, 199990000, although the list stops at 5.
    EXPECT_EQ(Report.Pairs, std::int64_t{20'000} * 19'999 / 2);
    ASSERT_EQ(Report.Listed.size(), 5u);
    EXPECT_EQ(Report.Listed[0].First, 0);
    EXPECT_EQ(Report.Listed[0].Second, 1);
    // The list goes by the later entry of each pair: 0-1, 0-2, 1-2, 0-3, 1-3. Were all partners of
    // entry 0 listed first, the fifth pair would end in 5.
    EXPECT_EQ(Report.Listed[4].Second, 3);
}

} // namespace
} // namespace quorvin
