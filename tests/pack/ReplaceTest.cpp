// A changed file replaces its entry, in place or appended, and nothing else of the archive moves.

#include "archive/PackTexts.h"
#include "tests/pack/PackFixture.h"
#include "tools/samples/SampleFiles.h"

#include <algorithm>
#include <cctype>

namespace quorvin::test {
namespace {

// Records 0 to 5; the table ends at 328. Entry 2 lies inside the header, 4 and 5 share a stretch.
std::string ReplaceArchive() {
    // The stretches by offset: entry 2 at 8 to 32, entry 0 at 350 to 450, entry 3 at 460 to 500,
    // entries 4 and 5 at 510 to 540. The gaps between them and the tail up to 600 belong to no
    // entry, so a stray write there shows.
    return WithData(TPakBuilder("SND")
                        .Record(0x20, 350, 100)
                        .Empty()
                        .Record(0x20, 8, 24)
                        .Record(0x21, 460, 40)
                        .Record(0x1A2, 510, 30)
                        .Record(0x1A3, 510, 30),
                    600);
}

// An archive whose entry 1 runs past its end (600 bytes).
std::string CutShortArchive() {
    // Entry 1 claims 560 to 660, of which only the 40 bytes up to 600 exist.
    return WithData(TPakBuilder("SND").Record(0x20, 300, 100).Record(0x21, 560, 100), 600);
}

// A file of Size new bytes and the place it must get. Size alone does not decide: 2.wav shrinks
// from 24 to 10 bytes and 4.1A2 from 30 to 20, yet both are appended, since writing in place would
// change the header or entry 5.
struct TReplaceCase {
    const char* Name;
    std::string File;
    std::size_t Size;
    TPlacement Placement;
};

const TReplaceCase kReplaceCases[] = {
    {"grown", "0.wav", 140, TPlacement::Appended},
    {"shrunk", "0.wav", 60, TPlacement::InPlace},
    {"same size", "3.mp3", 40, TPlacement::InPlace},
    {"inside the header", "2.wav", 10, TPlacement::Appended},
    {"shared stretch", "4.1A2", 20, TPlacement::Appended},
};

using PackTest = TPackFixture;

class ReplaceTest : public TPackFixture, public ::testing::WithParamInterface<TReplaceCase> {};

TEST_P(ReplaceTest, TheResultUnpacksToTheNewBytesThereAndTheOldOnesElsewhere) {
    const TReplaceCase& Case = GetParam();
    const std::string Bytes = ReplaceArchive();
    WriteFile(Original, Bytes);
    Unpack(Original, Folder);
    std::map<std::string, std::string> Expected = Unpacked(Original);
    const std::string New = Pattern(Case.Size, 99);
    WriteFile(Folder + "/" + Case.File, New);
    Expected[Case.File] = New;

    const TPackPlan Plan = Pack();
    ASSERT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
    ASSERT_EQ(Plan.Replacements.size(), 1u);
    const TReplacement& Done = Plan.Replacements.front();
    EXPECT_EQ(Done.Placement, Case.Placement);
    // The maps are compared whole, so replacing 4.1A2 must leave 5.1A3 with the bytes they shared.
    EXPECT_EQ(Unpacked(NewPak), Expected);

    const std::string Result = ReadFile(NewPak);
    if (Case.Placement == TPlacement::Appended) {
        // The new bytes start right at the old end, 600, with no padding between.
        EXPECT_EQ(Done.Offset, static_cast<std::int32_t>(Bytes.size()));
        ASSERT_EQ(Result.size(), Bytes.size() + Case.Size);
        EXPECT_EQ(Result.substr(Bytes.size()), New);
    } else {
        EXPECT_EQ(Done.Offset, Done.Old.Offset);
        // A shrunk entry does not shorten the archive: 60 bytes in place of 100 leave the file at
        // 600.
        ASSERT_EQ(Result.size(), Bytes.size());
    }
    // Outside the record's offset and size, and the bytes of an entry put back in place, the
    // original stands as it was.
    std::string Kept = Result.substr(0, Bytes.size());
    // Puts the old offset and size back, 8 bytes starting 4 into the record. The record's first 4
    // bytes are not put back, so a change to them fails the comparison below.
    Kept.replace(static_cast<std::size_t>(Done.RecordOffset) + 4, 8, Bytes, Done.RecordOffset + 4,
                 8);
    if (Case.Placement == TPlacement::InPlace) {
        // Only Case.Size bytes are put back. When 0.wav shrinks to 60 bytes, those from 410 to 450
        // must therefore still be the original's own.
        Kept.replace(static_cast<std::size_t>(Done.Offset), Case.Size, Bytes,
                     static_cast<std::size_t>(Done.Offset), Case.Size);
    }
    EXPECT_EQ(Kept, Bytes);
}

INSTANTIATE_TEST_SUITE_P(Entries, ReplaceTest, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& Info) {
                             std::string Name = Info.param.Name;
                             // GoogleTest does not accept spaces in the name of a parameterised
                             // test, so "same size" becomes same_size.
                             std::replace_if(
                                 Name.begin(), Name.end(), [](char C) { return !std::isalnum(C); },
                                 '_');
                             return Name;
                         });

TEST_F(PackTest, AnEntryCutShortIsReplacedInPlaceOrAppendedToWhenNoOtherRunsPastTheEnd) {
    WriteFile(Original, CutShortArchive());
    Unpack(Original, Folder);
    const std::map<std::string, std::string> Before = Unpacked(Original);
    // 40 bytes is what the file really holds of this entry, and that is the limit for going in
    // place, not the 100 its record claims. One byte more is appended.
    WriteFile(Folder + "/1.mp3", Pattern(40, 9));
    ASSERT_EQ(Pack().Replacements.at(0).Placement, TPlacement::InPlace);
    WriteFile(Folder + "/1.mp3", Pattern(41, 9));
    ASSERT_EQ(Pack().Replacements.at(0).Placement, TPlacement::Appended);
    EXPECT_EQ(Unpacked(NewPak).at("1.mp3"), Pattern(41, 9));

    // With its old bytes back, entry 1 counts as unchanged and keeps its record, which still
    // claims the stretch up to 660.
    WriteFile(Folder + "/1.mp3", Before.at("1.mp3"));
    // 120 bytes do not fit entry 0's 100 and would have to be appended at 600, where entry 1 would
    // take the first 60 of them for its own missing data. Hence the refusal, which names entry 1
    // and not the file that changed.
    WriteFile(Folder + "/0.wav", Pattern(120, 9));
    EXPECT_EQ(Pack(false).Refused, std::vector<std::string>{EntryPastTheEndText("1.mp3", 1)});
}

TEST_F(PackTest, EveryChangedEntryOfAFolderIsReplacedInOnePack) {
    WriteFile(Original, ReplaceArchive());
    Unpack(Original, Folder);
    std::map<std::string, std::string> Expected = Unpacked(Original);
    for (const char* Name : {"0.wav", "3.mp3", "5.1A3"}) {
        // Three bytes more than before, so none of them fits in place and all three are appended
        // in one run. The digit that starts the name seeds the pattern, which keeps their bytes
        // apart; 5.1A3 also has to leave its twin 4.1A2 alone.
        Expected[Name] = Pattern(Expected[Name].size() + 3, Name[0]);
        WriteFile(Folder + "/" + Name, Expected[Name]);
    }
    const TPackPlan Plan = Pack();
    ASSERT_EQ(Plan.Replacements.size(), 3u);
    EXPECT_EQ(Unpacked(NewPak), Expected);
}

// The TGA file with an image id: longer, and of the same kind.
std::string WithImageId(std::string Tga, const std::string& Id) {
    // Byte 0 of a TGA file is the length of the image id, and the id follows the 18-byte header.
    // The length is a single byte, so Id must not exceed 255 characters; the one used below has
    // 27.
    Tga[0] = static_cast<char>(Id.size());
    return Tga.insert(18, Id);
}

// A payload cut out of its entry goes back behind the game's header of that entry.
struct TCutCase {
    const char* Name;
    std::string Archive;
    std::string File;
    std::string Payload;
};

class CutReplaceTest : public TPackFixture, public ::testing::WithParamInterface<TCutCase> {};

TEST_P(CutReplaceTest, ThePayloadGoesBackBehindTheGameHeader) {
    const TCutCase& Case = GetParam();
    WriteFile(Original, Case.Archive);
    Unpack(Original, Folder, true);
    const std::map<std::string, std::string> Whole = Unpacked(Original);
    std::map<std::string, std::string> ExpectedCut = Unpacked(Original, true);
    // The whole file has the same number but another extension, so it is found by prefix: 0.tga
    // gives "0.", and the first name not below that is 0.10.
    const std::string WholeName = Case.File.substr(0, Case.File.find('.')) + ".";
    const auto Entry = Whole.lower_bound(WholeName);
    ASSERT_NE(Entry, Whole.end());
    // The payload is the tail of its entry, so what remains in front after taking off the
    // payload's old size is the game's header.
    const std::string GameHeader =
        Entry->second.substr(0, Entry->second.size() - ExpectedCut.at(Case.File).size());
    WriteFile(Folder + "/" + Case.File, Case.Payload);
    ExpectedCut[Case.File] = Case.Payload;
    std::map<std::string, std::string> ExpectedWhole = Whole;
    ExpectedWhole[Entry->first] = GameHeader + Case.Payload;

    const TPackPlan Plan = Pack();
    ASSERT_EQ(Plan.Replacements.size(), 1u);
    // Kept counts the bytes of the old entry that stay in front of the new payload.
    EXPECT_EQ(Plan.Replacements.front().Kept, static_cast<std::int64_t>(GameHeader.size()));
    EXPECT_EQ(Unpacked(NewPak, true), ExpectedCut);
    // The cut files do not show the header; only the whole ones prove that it survived in front of
    // the new payload.
    EXPECT_EQ(Unpacked(NewPak), ExpectedWhole);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, CutReplaceTest,
    ::testing::Values(TCutCase{"tga", TextureArchive(), "0.tga",
                               MakeTga(64, 64, 24, TPattern::Checker)},
                      TCutCase{"tga_larger", TextureArchive(), "1.tga",
                               WithImageId(MakeTga(32, 16, 24, TPattern::Gradient),
                                           "an image id of the editor's")},
                      TCutCase{"model", ModelArchive(), "2.3ds", Make3ds(MakeCube(5))}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace quorvin::test
