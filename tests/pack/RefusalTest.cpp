// Files that name an entry the original cannot take are refused before anything is written; files
// named after no entry are passed over.

#include "archive/PackTexts.h"
#include "tests/pack/PackFixture.h"
#include "tools/samples/SampleFiles.h"

#include <filesystem>

namespace quorvin::test {
namespace {

// Twelve records, so names have two digits; 03 is empty.
std::string SoundArchive12() {
    TPakBuilder Builder("SND");
    for (int i = 0; i < 12; ++i) {
        if (i == 3) {
            // The empty record keeps its place in the table, so the entries after it hold the
            // numbers 4 to 11 and the count stays at 12.
            Builder.Empty();
        } else {
            // Even entries are unpacked as .wav and odd ones as .mp3. The cases below rely on it:
            // 00.mp3 is refused in favour of 00.wav, and 1.mp3 in favour of 01.mp3.
            Builder.Entry(i % 2 == 0 ? 0x20 : 0x21, Pattern(20, i));
        }
    }
    return Builder.Build();
}

// A texture archive whose entry 0 holds no TGA image.
std::string TextureWithoutPayload() {
    return TPakBuilder("TEX").Entry(0x44, Pattern(64, 1)).Build();
}

// One file that must be refused, the archive it is packed against, and the reason, which is
// compared word for word. Name becomes part of the test's name, so it holds only letters, digits
// and underscores.
struct TRefusalCase {
    const char* Name;
    std::string Archive;
    std::string File;
    std::string Content;
    std::string Reason;
    // A file that differs from its entry and could go in.
    std::string Other = "02.wav";
};

std::vector<TRefusalCase> RefusalCases() {
    const std::string Sound = SoundArchive12();
    return {
        {"empty_record", Sound, "03.wav", "x", "entry 3 is an empty record"},
        {"past_the_count", Sound, "12.wav", "x",
         "the archive has no such entry (its table holds 12 records)"},
        {"far_past_the_count", Sound, "00000000000000000000099999999999.mp3", "x",
         "the archive has no such entry (its table holds 12 records)"},
        {"extension_of_another_type", Sound, "00.mp3", "x", "entry 0 is unpacked as 00.wav"},
        {"too_few_digits", Sound, "1.mp3", "x", "entry 1 is unpacked as 01.mp3"},
        {"cut_name_in_a_sound_archive", Sound, "02.tga", "x", "entry 2 is unpacked as 02.wav"},
        {"empty_file", Sound, "04.wav", "", kEmptyFileReason},
        {"no_payload_to_cut", TextureWithoutPayload(), "0.tga", "x",
         "no payload was found behind the game's header of entry 0: it is unpacked whole, as "
         "0.44",
         "0.44"},
        {"model_name_in_a_texture_archive", TextureArchive(), "0.3ds", "x",
         "entry 0 is unpacked as 0.10, 0.tga or 0.png", "1.10"},
    };
}

class RefusalTest : public TPackFixture, public ::testing::WithParamInterface<TRefusalCase> {};

// The folder is filled by hand rather than unpacked, so File and Other are all it holds and no log
// or untouched file plays a part.
TEST_P(RefusalTest, TheFileIsNamedAndNothingIsWritten) {
    const TRefusalCase& Case = GetParam();
    WriteFile(Original, Case.Archive);
    std::filesystem::create_directory(FsPath(Folder));
    const std::string Path = Folder + PathDelim + Case.File;
    WriteFile(Path, Case.Content);
    // Another file changed as well: it is not written either.
    WriteFile(Folder + "/" + Case.Other, "y");

    const TPackPlan Plan = Pack();
    // The whole list is compared, so Other must add no refusal of its own. That matters for
    // 02.tga, where Other is 02.wav and both names point at entry 2: the wrong name is reported,
    // not a conflict between two files.
    EXPECT_EQ(Plan.Refused, std::vector<std::string>{EntryFileRefusedText(Path, Case.Reason)});
    // The listing shows more than the absence of the new archive: a partly written file left
    // beside the original would fail the test too.
    EXPECT_EQ(ListDir(Temp.Path()), (std::vector<std::string>{"files", "original.pak"}));
}

INSTANTIATE_TEST_SUITE_P(Files, RefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using PackTest = TPackFixture;

// An entry can lie in the folder twice, whole as 0.10 and as its payload 0.tga. The two compete
// only when both differ from the entry; an untouched one has no say.
TEST_F(PackTest, TwoFilesThatDifferForOneEntryAreRefused) {
    WriteFile(Original, TextureArchive());
    Unpack(Original, Folder);
    // The second run adds the cut payloads beside the whole files of the first.
    Unpack(Original, Folder, true);
    WriteFile(Folder + "/0.tga", MakeTga(64, 64, 24, TPattern::Checker));
    EXPECT_EQ(Pack().Replacements.size(), 1u) << "one of the two changed: it goes in";
    WriteFile(Folder + "/0.10", "changed too");
    const TPackPlan Plan = Pack(false);
    ASSERT_EQ(Plan.Refused.size(), 1u);
    // Only a part of the sentence is looked for, so the test does not fix which of the two files
    // is named first.
    EXPECT_NE(Plan.Refused.front().find("both this file and"), std::string::npos);
}

// The unpacker's own log is passed over without a word: it is in every unpacked folder.
TEST_F(PackTest, FilesNamedAfterNoEntryArePassedOverWithALineEach) {
    WriteFile(Original, SoundArchive12());
    Unpack(Original, Folder);
    WriteFile(Folder + "/notes.txt", "x");
    WriteFile(Folder + "/05.mp3.partial", "x");
    // A directory is passed over as no file, whatever its name. 07.wav.d is no entry name either,
    // yet kNotAFile is the reason given; 12.wav would be refused as past the count if it were a
    // file.
    std::filesystem::create_directory(FsPath(Folder + "/07.wav.d"));
    std::filesystem::create_directory(FsPath(Folder + "/12.wav"));
    const TPackPlan Plan = Pack();
    const std::string D(1, PathDelim);
    // The lines are expected in the order of the file names, not in the order the files were made
    // above.
    EXPECT_EQ(Plan.PassedOver, (std::vector<std::string>{
                                   PassedOverText(Folder + D + "05.mp3.partial", kNotAnEntryName),
                                   PassedOverText(Folder + D + "07.wav.d", kNotAFile),
                                   PassedOverText(Folder + D + "12.wav", kNotAFile),
                                   PassedOverText(Folder + D + "notes.txt", kNotAnEntryName),
                               }));
    EXPECT_TRUE(Plan.Refused.empty());
    // Files passed over leave no trace in the result, which equals the original byte for byte.
    EXPECT_EQ(ReadFile(NewPak), SoundArchive12());
}

// The original is made to look 2 GiB long without taking the room: a file with a hole.
TEST_F(PackTest, AResultPast2GiBIsRefusedBeforeAnythingIsWritten) {
    WriteFile(Original, TPakBuilder("SND").Entry(0x20, Pattern(100, 1)).Build());
    Unpack(Original, Folder);
    // The length leaves room for exactly 101 more bytes below the limit. The folder is unpacked
    // before this, while the archive is still small.
    std::filesystem::resize_file(FsPath(Original), kOffsetLimit - 101);
    // 99 bytes fit the entry's 100, so the archive does not grow. The next file, of 101 bytes, has
    // to be appended and ends exactly at kOffsetLimit, which is still allowed; 102 bytes end one
    // past it.
    WriteFile(Folder + "/0.wav", Pattern(99, 2));
    EXPECT_TRUE(Pack(false).Refused.empty()) << "it fits in place";
    WriteFile(Folder + "/0.wav", Pattern(101, 2));
    EXPECT_TRUE(Pack(false).Refused.empty()) << "appended, it ends at 2 GiB";
    WriteFile(Folder + "/0.wav", Pattern(102, 2));
    EXPECT_EQ(Pack().Refused, std::vector<std::string>{TooLargeText(NewPak, kOffsetLimit + 1)});
    EXPECT_FALSE(std::filesystem::exists(FsPath(NewPak)));
}

// Appending is unsafe here because the table claims room behind the end of the file: bytes put
// there would be read as records.
TEST_F(PackTest, NothingIsAppendedToAnArchiveWhoseTableRunsPastItsEnd) {
    // The count says 5 records, so the table would reach from 256 to 256 + 5 * 12 = 316. The file
    // is then cut to 273 bytes: one whole record and 5 bytes of the second.
    std::string Bytes = TPakBuilder("SND").Record(0x20, 256, 10).Count(5).Build();
    Bytes.resize(256 + 12 + 5);
    WriteFile(Original, Bytes);
    Unpack(Original, Folder);
    // These 12 bytes cannot go in place: the entry's stretch, 256 to 266, is the table itself, and
    // it is only 10 bytes long. Appending is all that is left.
    WriteFile(Folder + "/0.wav", "in its place");
    EXPECT_EQ(Pack(false).Refused, std::vector<std::string>{TableCutShortText(NewPak)})
        << "its stretch lies in the table";
}

TEST_F(PackTest, ARecordInsideTheDataOfAnEntryThatStaysIsNotChanged) {
    // Entry 1's data is the table: records 0 and 1.
    WriteFile(Original,
              WithData(TPakBuilder("SND").Record(0x20, 300, 10).Record(0x21, 256, 24), 320));
    Unpack(Original, Folder);
    const std::string Path = Folder + PathDelim + "0.wav";
    // Ten bytes for an entry of ten: neither offset nor size changes, so record 0, and with it the
    // data of entry 1, stays the same.
    WriteFile(Path, "0123456789");
    EXPECT_TRUE(Pack(false).Refused.empty()) << "in place, the same size: the record stays";
    // Five bytes would fit in place, but the size in record 0 would go from 10 to 5. That record
    // occupies bytes 256 to 267, inside entry 1's stretch of 256 to 279, so 1.mp3 would change
    // unasked.
    WriteFile(Path, "01234");
    EXPECT_EQ(Pack().Refused, std::vector<std::string>{RecordInsideEntryText(Path, 0, "1.mp3", 1)});
    EXPECT_FALSE(std::filesystem::exists(FsPath(NewPak)));
}

} // namespace
} // namespace quorvin::test
