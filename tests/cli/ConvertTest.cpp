// quorvin-unpack --convert: textures as PNG images, models as binary glTF files, and what is
// written instead where a payload cannot be converted. The files themselves are judged by other
// readers in tests/archive (TgaConvertTest.cpp, ModelConvertTest.cpp); here, what the program
// makes of an archive.

#include "archive/ExtractLog.h"
#include "archive/TgaImage.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/PngCodec.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text.data(), Text.size()));
}

// A colour-mapped TGA of 2 x 1 pixels whose second pixel points past its map of two entries:
// whole by its sizes, so the search finds it, but no image can be made of it.
std::string TgaWithIndexPastItsMap() {
    std::string Tga = {0, 1, 1, 0, 0, 2, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0};
    Tga += std::string("\x10\x20\x30\x40\x50\x60", 6); // the map: two BGR entries
    Tga += std::string("\x01\x05", 2);                 // the pixels: indexes 1 and 5
    return Tga;
}

class TConvert : public ::testing::Test {
protected:
    TTempDir Temp;
    const std::string PakPath = Temp / "archive.pak";
    const std::string OutDir = Temp / "out";

    std::string Path(const std::string& Name) const { return OutDir + PathDelim + Name; }
};

TEST_F(TConvert, WritesTexturesAsPngAndSaysWhatItCouldNotConvert) {
    const std::string Image = MakeTga(5, 3, 32, TPattern::Gradient);
    WriteFile(PakPath, TPakBuilder("TEX")
                           .Entry(0x10, WithGameHeader("tex", Image))
                           .Entry(0x10, "no image at all")
                           .Empty()
                           .Entry(0x1A2, WithGameHeader("map", TgaWithIndexPastItsMap()))
                           .Build());
    const TResult Result = RunCli({"--convert", PakPath, OutDir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, Path("0.png") + "\n" + Path("1.10") + "\n" + Path("3.tga") + "\n");
    EXPECT_EQ(Result.Err, "quorvin-unpack: warning: 1.10 holds no TGA image: written whole\n"
                          "quorvin-unpack: warning: the TGA image of entry 3 was not converted: "
                          "a colour map index 5 lies past the map's 2 entries; written as 3.tga\n"
                          "quorvin-unpack: 1 entry converted, 1 cut, 1 kept whole\n");
    // The PNG holds the TGA's pixels, alpha and all; what could not be converted is cut off as
    // --cut-headers cuts it.
    const std::string Png = ReadFile(Path("0.png"));
    const TPixelImage Pixels = DecodePng(BytesOf(Png));
    const TTgaImage Tga = DecodeTga(BytesOf(Image));
    EXPECT_EQ(Pixels.Width, 5u);
    EXPECT_EQ(Pixels.Height, 3u);
    EXPECT_EQ(Pixels.Pixels, Tga.Rgba);
    EXPECT_EQ(ReadFile(Path("3.tga")), TgaWithIndexPastItsMap());
    EXPECT_EQ(ReadFile(Path("1.10")), "no image at all");
    // The log names the files as they are.
    const std::string Log = ReadFile(LogPath(OutDir));
    EXPECT_TRUE(Log.starts_with("=== Start ===\r\n0.png [00000100]: ")) << Log;
    EXPECT_NE(Log.find("\r\n1.10 [0000010C]: "), std::string::npos) << Log;
    EXPECT_NE(Log.find("\r\n3.tga [00000124]: "), std::string::npos) << Log;
}

TEST_F(TConvert, WritesModelsAsBinaryGltf) {
    WriteFile(PakPath, ModelArchive());
    const TResult Result = RunCli({"--convert", PakPath, OutDir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    for (const std::string& Name : ListDir(OutDir)) {
        if (Name == "Extract.log") {
            continue;
        }
        EXPECT_TRUE(Name.ends_with(".glb")) << Name;
        // A binary glTF 2.0 file: its magic, its version and its own length.
        const std::string Glb = ReadFile(Path(Name));
        ASSERT_GE(Glb.size(), 12u) << Name;
        EXPECT_EQ(Glb.substr(0, 4), "glTF") << Name;
        EXPECT_EQ(Glb.substr(4, 4), std::string("\x02\0\0\0", 4)) << Name;
        const auto Length = static_cast<std::size_t>(
            static_cast<unsigned char>(Glb[8]) | static_cast<unsigned char>(Glb[9]) << 8 |
            static_cast<unsigned char>(Glb[10]) << 16 | static_cast<unsigned char>(Glb[11]) << 24);
        EXPECT_EQ(Length, Glb.size()) << Name;
    }
    EXPECT_NE(Result.Err.find(" entries converted, 0 cut, 0 kept whole\n"), std::string::npos)
        << Result.Err;
}

TEST_F(TConvert, PicksListsAndSaysSoundsStayAsTheyAre) {
    WriteFile(PakPath, TextureArchive());
    // The converted names pick their entries, and a listing with --convert shows them.
    const TResult Picked = RunCli({"--convert", "-q", PakPath, OutDir, "0.PNG", "3.png"});
    EXPECT_EQ(Picked.Status, 0) << Picked.Err;
    EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"0.png", "3.png", "Extract.log"}));
    const TResult Listed = RunCli({"--list", "--tsv", "--convert", PakPath});
    EXPECT_EQ(Listed.Status, 0) << Listed.Err;
    EXPECT_TRUE(Listed.Out.starts_with("0\t0.png\t10\t")) << Listed.Out;
    EXPECT_NE(Listed.Out.find("\n2\t-\t00\t"), std::string::npos) << Listed.Out;
    EXPECT_NE(Listed.Out.find("\n3\t3.png\t1A2\t"), std::string::npos) << Listed.Out;
    const TResult Cut = RunCli({"--list", "--tsv", "--cut-headers", PakPath});
    EXPECT_TRUE(Cut.Out.starts_with("0\t0.tga\t10\t")) << Cut.Out;

    WriteFile(Temp / "sound.pak", SoundArchive());
    const TResult Sounds = RunCli({"--convert", Temp / "sound.pak", Temp / "sound"});
    EXPECT_EQ(Sounds.Status, 0) << Sounds.Err;
    EXPECT_EQ(Sounds.Err, "quorvin-unpack: note: --convert has nothing to convert: sounds are "
                          "WAV and MP3 files, which every player reads, and are written as they "
                          "are\n");
    EXPECT_EQ(RunCli({Temp / "sound.pak", Temp / "plain"}).Status, 0);
    EXPECT_EQ(ReadFile(Temp / "sound" + PathDelim + "0.wav"),
              ReadFile(Temp / "plain" + PathDelim + "0.wav"));
}

} // namespace
} // namespace quorvin::test
