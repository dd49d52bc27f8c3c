// Packing the untouched files of an archive gives the archive back, byte for byte, whatever its
// table holds.

#include "tests/pack/PackFixture.h"
#include "tools/samples/SampleFiles.h"

namespace quorvin::test {
namespace {

// Name is only printed when a check fails, so it may hold spaces and the samples may share one.
struct TRoundTripCase {
    const char* Name;
    std::string Bytes;
};

// An archive with odd values in header bytes that carry no meaning for the reader. A packer that
// rebuilt the header instead of copying it would lose them.
std::string NoisyHeader() {
    std::string Bytes =
        TPakBuilder("TEX").Entry(0x44, Pattern(40, 1)).Entry(0x45, Pattern(50, 2)).Build();
    Bytes[3] = '\x7F';
    // Bytes 4 to 7 are left as built, and the loop stops at 256, where the table starts. The
    // values wrap around: byte 86 gets 258 - 256 = 2.
    for (std::size_t i = 8; i < 256; ++i) {
        Bytes[i] = static_cast<char>(i * 3);
    }
    return Bytes;
}

std::vector<TRoundTripCase> RoundTripCases() {
    std::vector<TRoundTripCase> Cases;
    for (const TSampleArchive& Sample : MakeSampleArchives()) {
        Cases.push_back({"sample", Sample.FBytes});
    }
    // Table: 6 records, ending at 328.
    Cases.push_back({"gaps and empty records", WithData(TPakBuilder("SND")
                                                            .Record(0x20, 340, 30)
                                                            .Empty()
                                                            .Record(0, 400, 10)
                                                            .Record(0x21, 420, 25)
                                                            .Record(0x20, 0, 5)
                                                            .Record(0x3C, 500, 7),
                                                        600)});
    // The table ends at 304, so the entries at 300 begin in its last 4 bytes and the one at 256
    // lies wholly in it. The third, 320 to 380, overlaps the first two.
    Cases.push_back({"shared and overlapping stretches", WithData(TPakBuilder("MDL")
                                                                      .Record(0x11, 300, 40)
                                                                      .Record(0x12, 300, 40)
                                                                      .Record(0x13, 320, 60)
                                                                      .Record(0x14, 256, 20),
                                                                  400)});
    // In 350 bytes: an entry that runs past the end, one that starts behind it, a negative size
    // and a negative offset.
    Cases.push_back({"damaged entries", WithData(TPakBuilder("SND")
                                                     .Record(0x20, 300, 500)
                                                     .Record(0x20, 900, 10)
                                                     .Record(0x21, 310, -4)
                                                     .Record(0x20, -5, 10),
                                                 350)});
    std::string Cut = TPakBuilder("SND").Entry(0x20, "abc").Count(9).Build();
    // Nine records would need 256 + 9 * 12 = 364 bytes. At 275 the file holds one whole record and
    // 7 bytes of the second.
    Cut.resize(256 + 12 + 7);
    Cases.push_back({"table cut short", Cut});
    Cases.push_back({"header bytes not read", NoisyHeader()});
    return Cases;
}

// The parameter says whether the folder is unpacked with the game's headers cut off.
class RoundTripTest : public TPackFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTripTest, UntouchedFilesGiveTheOriginal) {
    const bool CutHeaders = GetParam();
    for (const TRoundTripCase& Case : RoundTripCases()) {
        SCOPED_TRACE(Case.Name);
        WriteFile(Original, Case.Bytes);
        // Files left from the case before would be taken for changed entries of this archive.
        std::filesystem::remove_all(FsPath(Folder));
        Unpack(Original, Folder, CutHeaders);
        const TPackPlan Plan = Pack();
        EXPECT_TRUE(Plan.Refused.empty());
        // Equal bytes alone would not show this: an entry written over with its own bytes gives
        // the same file, but would mean that an untouched one was taken for changed.
        EXPECT_TRUE(Plan.Replacements.empty());
        EXPECT_EQ(ReadFile(NewPak), Case.Bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Unpacked, RoundTripTest, ::testing::Values(false, true),
                         [](const auto& Info) { return Info.param ? "CutHeaders" : "Whole"; });

} // namespace
} // namespace quorvin::test
