// quorvin-unpack ARCHIVE FOLDER ENTRY... and --cut-headers, as their users run them.

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

// Checks how a run behaves when entries are picked by number, range or name, and when
// --cut-headers takes off what stands before an image or model. Each test writes an archive, runs
// the program through RunCli, then compares status, both output streams, the folder's contents and
// the log. Wrong operands must be refused before the output folder exists, so several checks
// depend on it being absent until a run succeeds. Hex gives sizes and offsets the form the log
// uses, and the fixture's Path gives file names the form the program prints.
std::string Hex(std::size_t Value) {
    // Eight digits, padded with zeros, as the log writes them: 15 becomes 0000000F.
    return IntToHex(static_cast<std::uint32_t>(Value), 8);
}

class TPickAndCut : public ::testing::Test {
protected:
    // Declared first because PakPath and OutDir are built from it.
    TTempDir Temp;
    const std::string PakPath = Temp / "archive.pak";
    const std::string OutDir = Temp / "out";

    std::string Path(const std::string& Name) const { return OutDir + PathDelim + Name; }
};

// Twelve sounds, record 8 empty.
std::string TwelveSounds() {
    // Twelve records make the last index 11, so names get two digits, as in 03.mp3. Record 3 lies
    // at 256 + 3 * 12 = 292, or 0x124, and record 11 at 388, or 0x184, the values the log is
    // checked for.
    TPakBuilder Builder("SND");
    for (int i = 0; i < 12; ++i) {
        if (i == 8) {
            Builder.Empty();
        } else {
            Builder.Entry(0x21, "sound " + std::to_string(i));
        }
    }
    return Builder.Build();
}

TEST_F(TPickAndCut, UnpacksOnlyThePickedEntriesUnderTheirOwnNumbers) {
    WriteFile(PakPath, TwelveSounds());
    // Only the last operand is malformed. The three good ones before it must not be unpacked,
    // which the missing log confirms.
    const TResult Result = RunCli({PakPath, OutDir, "11", "3", "7-9", "8-8-x"});
    EXPECT_EQ(Result.Status, 2); // a mistake in any operand comes first
    EXPECT_FALSE(FileExists(LogPath(OutDir)));

    // Files come out in the archive's order, not that of the operands. Record 8 is empty and drops
    // out of 7-9, and entry 9, picked twice, is written and listed once.
    const TResult Picked = RunCli({PakPath, OutDir, "11", "3", "7-9", "9"});
    EXPECT_EQ(Picked.Status, 0) << Picked.Err;
    EXPECT_EQ(Picked.Err, "");
    EXPECT_EQ(Picked.Out, Path("03.mp3") + "\n" + Path("07.mp3") + "\n" + Path("09.mp3") + "\n" +
                              Path("11.mp3") + "\n");
    EXPECT_EQ(ListDir(OutDir),
              (std::vector<std::string>{"03.mp3", "07.mp3", "09.mp3", "11.mp3", "Extract.log"}));
    EXPECT_EQ(ReadFile(Path("07.mp3")), "sound 7");
    const std::string Log = ReadFile(LogPath(OutDir));
    EXPECT_TRUE(Log.starts_with("=== Start ===\r\n03.mp3 [00000124]: ")) << Log;
    EXPECT_NE(Log.find("\r\n11.mp3 [00000184]: "), std::string::npos) << Log;
    EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n")) << Log;
}

// By the names a listing shows, in either letter case, and from an index to the end.
TEST_F(TPickAndCut, PicksEntriesByNameAndToTheEnd) {
    WriteFile(PakPath, TwelveSounds());
    // The padding zero may be left out, so 7.mp3 finds 07.mp3. The open range 10- ends at the last
    // entry, 11.
    const TResult Picked = RunCli({PakPath, OutDir, "03.MP3", "7.mp3", "10-"});
    EXPECT_EQ(Picked.Status, 0) << Picked.Err;
    EXPECT_EQ(Picked.Out, Path("03.mp3") + "\n" + Path("07.mp3") + "\n" + Path("10.mp3") + "\n" +
                              Path("11.mp3") + "\n");
    EXPECT_EQ(ReadFile(Path("11.mp3")), "sound 11");

    const TResult All = RunCli({PakPath, Temp / "all", "0-"});
    EXPECT_EQ(All.Status, 0) << All.Err;
    EXPECT_EQ(ListDir(Temp / "all").size(), 12u); // eleven files and the log
}

TEST_F(TPickAndCut, RefusesEntriesTheArchiveDoesNotHoldBeforeWritingAnything) {
    WriteFile(PakPath, TwelveSounds());
    // Claims 20 entries but holds one record, so entry 5 is within the claimed count and still
    // missing from the table.
    WriteFile(Temp / "short.pak", TPakBuilder("SND").Entry(0x20, "a").Count(20).Build());
    // Several rows put a good operand before the bad one, so that writing entries while still
    // checking operands would show.
    const struct {
        std::vector<std::string> Args;
        std::string Err;
    } Cases[] = {
        {{PakPath, OutDir, "3", "12"},
         "entry 12 is past the end of the archive, which has 12 entries (0-11)"},
        {{PakPath, OutDir, "10-15"},
         "entries 10-15 run past the end of the archive, which has 12 entries (0-11)"},
        {{PakPath, OutDir, "1", "8"}, "entry 8 is an empty record"},
        {{PakPath, OutDir, "08.mp3"}, "08.mp3 is an empty record"},
        {{PakPath, OutDir, "1", "03.wav"}, "03.wav names no entry: entry 3 is 03.mp3"},
        {{PakPath, OutDir, "03.tga"}, "03.tga names no entry: entry 3 is 03.mp3"},
        {{PakPath, OutDir, "12.mp3"},
         "12.mp3 is past the end of the archive, which has 12 entries (0-11)"},
        {{PakPath, OutDir, "12-"},
         "entries 12- run past the end of the archive, which has 12 entries (0-11)"},
        {{Temp / "short.pak", OutDir, "0", "5-6"},
         "entry 5 is past the end of the table, which ends after record 1: the archive is cut "
         "short"},
    };
    for (const auto& Case : Cases) {
        const TResult Result = RunCli(Case.Args);
        EXPECT_EQ(Result.Status, 2) << Case.Err;
        EXPECT_EQ(Result.Err, "quorvin-unpack: " + Case.Err + "\n");
        EXPECT_EQ(Result.Out, "");
        // Holds only while no run has succeeded: the range below creates this folder and must stay
        // after the loop.
        EXPECT_FALSE(std::filesystem::exists(FsPath(OutDir))) << Case.Err;
    }
    // A range may hold empty records: they are passed over, as in a whole run.
    const TResult Range = RunCli({PakPath, OutDir, "7-9"});
    EXPECT_EQ(Range.Status, 0) << Range.Err;
    EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"07.mp3", "09.mp3", "Extract.log"}));
}

TEST_F(TPickAndCut, CutsTheGameHeaderOffTexturesAndModels) {
    const std::string Image = MakeTga(4, 2, 24, TPattern::Gradient);
    const std::string Model = Make3ds(MakePyramid(1, 1));
    const std::string Header = "game header";
    // Four records end at 256 + 48 = 304, or 0x130, where the data starts. The second text is 15
    // bytes long, so the last image starts 15 bytes after it, hence 0x13F in the log. The log
    // keeps the archive's sizes: entry 0 is listed with its 11 header bytes, though the file
    // written lacks them.
    WriteFile(PakPath, TPakBuilder("TEX")
                           .Entry(0x10, Header + Image)
                           .Entry(0x10, "no image at all")
                           .Empty()
                           .Entry(0x1A2, Image)
                           .Build());
    WriteFile(Temp / "models.pak", TPakBuilder("MDL").Entry(0x30, Header + Model).Build());

    const TResult Textures = RunCli({"--cut-headers", PakPath, OutDir});
    EXPECT_EQ(Textures.Status, 0) << Textures.Err;
    // The ending follows the content: an entry in which an image was found becomes .tga, while
    // 1.10 keeps the name made from its type.
    EXPECT_EQ(Textures.Out, Path("0.tga") + "\n" + Path("1.10") + "\n" + Path("3.tga") + "\n");
    // Entry 3 has nothing in front of its image and still counts as cut; only an entry without an
    // image counts as kept whole.
    EXPECT_EQ(Textures.Err, "quorvin-unpack: warning: 1.10 holds no TGA image: written whole\n"
                            "quorvin-unpack: 2 entries cut, 1 kept whole\n");
    EXPECT_EQ(ReadFile(Path("0.tga")), Image);
    EXPECT_EQ(ReadFile(Path("1.10")), "no image at all");
    EXPECT_EQ(ReadFile(Path("3.tga")), Image);
    // The log names the files written, with the records' own offsets and sizes.
    EXPECT_EQ(ReadFile(LogPath(OutDir)), "=== Start ===\r\n"
                                         "0.tga [00000100]: 00000130, " +
                                             Hex(Header.size() + Image.size()) +
                                             "\r\n"
                                             "1.10 [0000010C]: " +
                                             Hex(0x130 + Header.size() + Image.size()) +
                                             ", 0000000F\r\n"
                                             "3.tga [00000124]: " +
                                             Hex(0x13F + Header.size() + Image.size()) + ", " +
                                             Hex(Image.size()) +
                                             "\r\n"
                                             "=== Finish ===\r\n");

    // The option comes after the operands here and must work as it does in front of them.
    const TResult Models = RunCli({Temp / "models.pak", Temp / "models", "--cut-headers"});
    EXPECT_EQ(Models.Status, 0) << Models.Err;
    EXPECT_EQ(Models.Err, "quorvin-unpack: 1 entry cut, 0 kept whole\n");
    EXPECT_EQ(ReadFile(Temp / "models" + PathDelim + "0.3ds"), Model);

    // The names of cut files pick their entries as well; quiet, only the warning is left.
    const TResult Picked =
        RunCli({"--cut-headers", "-q", PakPath, Temp / "picked", "0.tga", "1.10"});
    EXPECT_EQ(Picked.Status, 0) << Picked.Err;
    EXPECT_EQ(Picked.Out, "");
    EXPECT_EQ(Picked.Err, "quorvin-unpack: warning: 1.10 holds no TGA image: written whole\n");
    EXPECT_EQ(ListDir(Temp / "picked"), (std::vector<std::string>{"0.tga", "1.10", "Extract.log"}));
    // Without --cut-headers the name of the cut file still picks the entry, but the entry is
    // written whole and as 0.30.
    EXPECT_EQ(RunCli({Temp / "models.pak", Temp / "m2", "0.3DS"}).Status, 0);
    EXPECT_EQ(ReadFile(Temp / "m2" + PathDelim + "0.30"), Header + Model);
}

TEST_F(TPickAndCut, LeavesSoundsAsTheyAreAndSaysSo) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "RIFF header").Build());
    const TResult Result = RunCli({"--cut-headers", PakPath, OutDir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    // Only a note, as asking for a cut that sounds do not need is no failure: the status stays 0.
    EXPECT_EQ(Result.Err, "quorvin-unpack: note: --cut-headers has nothing to cut: sounds are "
                          "plain WAV and MP3 files already\n");
    EXPECT_EQ(ReadFile(Path("0.wav")), "RIFF header");
    const TResult Quiet = RunCli({"--cut-headers", "-q", PakPath, OutDir});
    EXPECT_EQ(Quiet.Status, 0) << Quiet.Err;
    // Joined so that one check proves both streams empty.
    EXPECT_EQ(Quiet.Err + Quiet.Out, "");
}

} // namespace
} // namespace quorvin::test
