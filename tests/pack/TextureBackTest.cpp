// Textures put back as a modder edits them: as the PNG images quorvin-unpack --convert writes, and
// as TGA images an editor saved in another kind than it read. Each goes in as a TGA image of its
// entry's own kind; what that kind cannot hold is refused, and what is no whole image is too.

#include "archive/PackTexts.h"
#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"
#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"
#include "tests/support/TgaFixtures.h"
#include "tools/samples/SampleFiles.h"

namespace quorvin::test {
namespace {

const std::string kGameHeader = "GAMEHDR!";

std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text.data(), Text.size()));
}

std::string TextOf(const std::vector<std::byte>& Bytes) {
    return std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

// An image of Kind, Width x Height, in colours that the kind holds: grey for a grey kind, the
// entries of a map of four colours for a mapped one, 5-bit steps for 15 and 16 bits, and alpha
// only where the kind has it.
TTgaImage ImageOf(const TTgaKind& Kind, std::uint16_t Width, std::uint16_t Height) {
    TTgaImage Image;
    Image.Kind = Kind;
    Image.Width = Width;
    Image.Height = Height;
    const std::uint8_t Map[4][4] = {
        {255, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 255, 128}, {20, 30, 40, 0}};
    if (Kind.Mapped()) {
        for (const auto& Colour : Map) {
            const std::uint8_t Bgra[4] = {Colour[2], Colour[1], Colour[0], Colour[3]};
            for (int Byte = 0; Byte < Kind.MapBits / 8; ++Byte) {
                Image.Map.push_back(static_cast<std::byte>(Bgra[Byte]));
            }
        }
    }
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            // Runs of equal pixels, so that run-length packets of both sorts are made.
            const int Step = (X / 3 + Y) % 4;
            std::uint8_t Rgba[4] = {static_cast<std::uint8_t>(Step * 64 + 8),
                                    static_cast<std::uint8_t>(255 - Step * 50),
                                    static_cast<std::uint8_t>(Y * 20), 255};
            if (Kind.Mapped()) {
                std::copy(Map[Step], Map[Step] + 4, Rgba);
            } else if (Kind.Grey()) {
                Rgba[1] = Rgba[2] = Rgba[0];
            }
            if (!Kind.HasAlpha()) {
                Rgba[3] = 255;
            } else if (Kind.AttributeBits() == 1) {
                Rgba[3] = Step == 3 ? 0 : 255;
            } else if (!Kind.Mapped()) {
                Rgba[3] = static_cast<std::uint8_t>(255 - X * 10);
            }
            Image.Rgba.insert(Image.Rgba.end(), Rgba, Rgba + 4);
        }
    }
    // Through the kind and back: the pixels as the kind holds them (5-bit channels rounded).
    const std::vector<std::byte> Tga = EncodeTga(Image, Width, Height, Image.Rgba);
    return DecodeTga(Tga);
}

std::string TgaOf(const TTgaImage& Image) {
    return TextOf(EncodeTga(Image, Image.Width, Image.Height, Image.Rgba));
}

class TTextureBack : public TPackFixture {
protected:
    // Unpacks with --convert (or --cut-headers) into Dir.
    static void UnpackConverted(const std::string& Pak, const std::string& Dir, bool Convert) {
        TTestHost Host;
        Host.CutHeaders(!Convert);
        Host.ConvertPayloads(Convert);
        Host.Unpack(Pak, Dir);
        ASSERT_TRUE(Host.Errors.empty()) << Host.Errors.front();
    }

    TPackPlan PackWith(const TPackOptions& Options) {
        TFileStream Stream(Original, TFileSharing::Readers);
        const TTableSurvey Survey = SurveyTable(Stream, *ReadArchiveHeader(Stream));
        TPackPlan Plan = PlanPack(Stream, Survey, Folder, NewPak, {}, Options);
        if (Plan.Refused.empty()) {
            WritePack(Stream, Original, Plan, NewPak);
        }
        return Plan;
    }

    // The TGA image entry Index of Pak holds behind the game's header.
    TTgaImage EntryImage(const std::string& Pak, const std::string& Name) {
        const std::string Dir = Temp / ("check-" + std::to_string(++FChecks));
        UnpackConverted(Pak, Dir, false);
        return DecodeTga(BytesOf(ReadFile(Dir + "/" + Name)));
    }

private:
    int FChecks = 0;
};

TEST_F(TTextureBack, AnEditedPngGoesBackInTheEntrysOwnKind) {
    for (const TNamedTgaKind& Kind : EveryTgaKind()) {
        SCOPED_TRACE(Kind.Name);
        const std::string Tga = MakeTgaFile(Kind.Kind, 7, 4);
        const TTgaImage Image = DecodeTga(BytesOf(Tga));
        WriteFile(Original, TPakBuilder("TEX").Entry(0x10, kGameHeader + Tga).Build());
        std::filesystem::remove_all(FsPath(Folder));
        UnpackConverted(Original, Folder, true);
        ASSERT_EQ(ListDir(Folder), (std::vector<std::string>{"0.png", "Extract.log"}));

        // Unedited, the round trip gives the original byte for byte.
        EXPECT_TRUE(PackWith({}).Replacements.empty());
        EXPECT_EQ(ReadFile(NewPak), ReadFile(Original));

        // One pixel changed to another colour the kind holds: the first pixel takes the last's.
        TPixelImage Png = DecodePng(BytesOf(ReadFile(Folder + "/0.png")));
        Png = {Png.Width, Png.Height, TPixelFormat::Rgba, Png.Pixels, {}};
        std::copy(Png.Pixels.end() - 4, Png.Pixels.end(), Png.Pixels.begin());
        ASSERT_NE(Png.Pixels, Image.Rgba) << "the first pixel and the last are alike";
        WriteFile(Folder + "/0.png", TextOf(EncodePng(Png)));
        const TPackPlan Plan = PackWith({});
        ASSERT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
        ASSERT_EQ(Plan.Replacements.size(), 1u);
        EXPECT_TRUE(Plan.Reencoded.empty());

        const TTgaImage Back = EntryImage(NewPak, "0.tga");
        EXPECT_EQ(Back.Kind, Image.Kind);
        EXPECT_EQ(Back.Map, Image.Map);
        EXPECT_EQ(Back.Id, Image.Id);
        EXPECT_EQ(Back.Rgba, Png.Pixels);
        // The game's header stays in front of it.
        EXPECT_NE(ReadFile(NewPak).find(kGameHeader + TgaOf(Back)), std::string::npos);
    }
}

// An editor that saves a 24-bit raw texture as a 32-bit run-length one, flipped, with opaque
// alpha: the TGA goes in as a 24-bit raw one, and the closing line names it.
TEST_F(TTextureBack, ATgaSavedInAnotherKindIsWrittenInTheEntrysOwn) {
    const TTgaImage Image = ImageOf({2, 24, 0, 0, 0, 0x00}, 6, 5);
    WriteFile(Original, TPakBuilder("TEX").Entry(0x10, kGameHeader + TgaOf(Image)).Build());
    UnpackConverted(Original, Folder, false);
    TTgaImage Saved = ImageOf({10, 32, 0, 0, 0, 0x28}, 6, 5);
    Saved.Rgba = Image.Rgba;
    // Unedited but saved in another kind: nothing changes.
    WriteFile(Folder + "/0.tga", TgaOf(Saved));
    EXPECT_TRUE(PackWith({}).Replacements.empty());

    Saved.Rgba[0] ^= 0xFF;
    WriteFile(Folder + "/0.tga", TgaOf(Saved));
    const TPackPlan Plan = PackWith({});
    ASSERT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
    EXPECT_EQ(Plan.Reencoded, (std::vector<std::string>{Folder + PathDelim + "0.tga"}));
    EXPECT_EQ(ReencodedText(Plan.Reencoded),
              "; " + Folder + PathDelim + "0.tga written in its entry's own kind");
    const TTgaImage Back = EntryImage(NewPak, "0.tga");
    EXPECT_EQ(Back.Kind, Image.Kind);
    EXPECT_EQ(Back.Rgba, Saved.Rgba);

    // One of the entry's own kind goes in as it is.
    TTgaImage Same = Image;
    Same.Rgba[0] ^= 0xFF;
    Same.Id = {std::byte{'e'}, std::byte{'d'}};
    WriteFile(Folder + "/0.tga", TgaOf(Same));
    const TPackPlan AsItIs = PackWith({});
    ASSERT_TRUE(AsItIs.Refused.empty()) << AsItIs.Refused.front();
    EXPECT_TRUE(AsItIs.Reencoded.empty());
    EXPECT_NE(ReadFile(NewPak).find(kGameHeader + TgaOf(Same)), std::string::npos);
}

// An entry whose image the reader refuses (a map index past the map) is written as NN.tga by
// --convert and --cut-headers alike: changed by a byte, it goes back as it is, behind the header.
TEST_F(TTextureBack, AnEntryTheReaderRefusesTakesItsChangedTgaAsItIs) {
    TTgaPicture Picture = MakeTgaPicture({1, 8, 24, 0, 4, 0}, 6, 5);
    Picture.Values[7] = 200;
    const std::string Tga = MakeTgaFile(Picture);
    ASSERT_THROW(DecodeTga(BytesOf(Tga)), TTgaError);
    WriteFile(Original, TPakBuilder("TEX").Entry(0x10, kGameHeader + Tga).Build());
    for (const bool Convert : {true, false}) {
        SCOPED_TRACE(Convert ? "--convert" : "--cut-headers");
        std::filesystem::remove_all(FsPath(Folder));
        UnpackConverted(Original, Folder, Convert);
        ASSERT_EQ(ReadFile(Folder + "/0.tga"), Tga);
        std::string Changed = Tga;
        Changed[Changed.size() - 1] ^= 0x01;
        WriteFile(Folder + "/0.tga", Changed);
        const TPackPlan Plan = PackWith({});
        ASSERT_TRUE(Plan.Refused.empty()) << Plan.Refused.front();
        EXPECT_EQ(Plan.Replacements.size(), 1u);
        EXPECT_TRUE(Plan.Reencoded.empty());
        EXPECT_NE(ReadFile(NewPak).find(kGameHeader + Changed), std::string::npos);
    }
}

TEST_F(TTextureBack, RefusesWhatTheEntrysKindCannotHoldAndWhatIsNoWholeImage) {
    const TTgaImage Rgb = ImageOf({2, 24, 0, 0, 0, 0x20}, 4, 4);
    const TTgaImage Mapped = ImageOf({1, 8, 24, 0, 4, 0x20}, 4, 4);
    const TTgaImage Grey = ImageOf({3, 8, 0, 0, 0, 0x20}, 4, 4);
    const std::string Model = Make3ds(MakePyramid(1, 1));
    WriteFile(Original, TPakBuilder("TEX")
                            .Entry(0x10, kGameHeader + TgaOf(Rgb))
                            .Entry(0x10, kGameHeader + TgaOf(Mapped))
                            .Entry(0x10, kGameHeader + TgaOf(Grey))
                            .Build());
    const auto Png = [](const TTgaImage& Image, auto Change, std::uint32_t Width = 4) {
        TPixelImage Pixels{Width, 4, TPixelFormat::Rgba, Image.Rgba, {}};
        Pixels.Pixels.resize(std::size_t{Width} * 4 * 4, 0xFF);
        Change(Pixels.Pixels);
        return TextOf(EncodePng(Pixels));
    };
    const struct {
        const char* Name;
        std::string File;
        std::string Reason;
    } Cases[] = {
        {"0.png", Png(Rgb, [](auto& P) { P[3] = 10; }),
         "it has transparent pixels, which a texture without alpha cannot hold"},
        {"1.png", Png(Mapped, [](auto& P) { P[0] = 1, P[1] = 2, P[2] = 3; }),
         "it has 1 colour that the texture's colour map does not hold"},
        {"2.png", Png(Grey, [](auto& P) { P[0] ^= 0x40; }),
         "it has pixels that are not grey, which a grey texture cannot hold"},
        {"0.png",
         Png(
             Rgb, [](auto&) {}, 5),
         "it is 5x4 pixels, the entry's image 4x4: the game's header in front of the image may "
         "describe its size (--allow-new-size puts it in all the same)"},
        {"0.png", "not a PNG at all", "its PNG image cannot be read: it is not a PNG file"},
        {"0.tga", Png(Rgb, [](auto& P) { P[0] ^= 1; }),
         "it is a PNG image saved under a .tga name: save it as a TGA image, or give it the .png "
         "name"},
        {"0.tga", TgaOf(Rgb).substr(0, 40),
         "it is no whole TGA image: the image data ends after 7 of its 16 pixels"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name + (": " + Case.Reason));
        std::filesystem::remove_all(FsPath(Folder));
        std::filesystem::create_directories(FsPath(Folder));
        WriteFile(Folder + "/" + Case.Name, Case.File);
        const TPackPlan Plan = PackWith({});
        ASSERT_EQ(Plan.Refused.size(), 1u);
        EXPECT_EQ(Plan.Refused.front(), Folder + PathDelim + Case.Name + ": " + Case.Reason);
        EXPECT_FALSE(FileExists(NewPak));
    }
    // Another size goes in when the user asks for it.
    std::filesystem::remove_all(FsPath(Folder));
    std::filesystem::create_directories(FsPath(Folder));
    WriteFile(Folder + "/0.png", Png(
                                     Rgb, [](auto&) {}, 5));
    const TPackPlan Resized = PackWith({true});
    ASSERT_TRUE(Resized.Refused.empty()) << Resized.Refused.front();
    EXPECT_EQ(EntryImage(NewPak, "0.tga").Width, 5);
}

// Models come back as NN.3ds only, whole; sounds that do not look like their kind go in with a
// warning, since the game takes them for what their type code says.
TEST_F(TTextureBack, ModelsMustBeWholeAndOddSoundsAreWarnedOf) {
    const std::string Model = Make3ds(MakePyramid(1, 1));
    WriteFile(Original, TPakBuilder("MDL").Entry(0x30, kGameHeader + Model).Build());
    UnpackConverted(Original, Folder, true);
    const std::string Glb = Folder + PathDelim + "0.glb";
    ASSERT_TRUE(FileExists(Glb));
    const TPackPlan Unchanged = PackWith({});
    EXPECT_TRUE(Unchanged.Refused.empty());
    EXPECT_NE(std::find(Unchanged.PassedOver.begin(), Unchanged.PassedOver.end(),
                        PassedOverText(Glb, ModelsGoBackAsText("0.3ds"))),
              Unchanged.PassedOver.end());

    std::string Cut = Make3ds(MakeCube(2));
    Cut.resize(Cut.size() - 10);
    WriteFile(Folder + "/0.3ds", Cut);
    const TPackPlan Refused = PackWith({});
    ASSERT_EQ(Refused.Refused.size(), 1u);
    EXPECT_EQ(Refused.Refused.front(),
              Folder + PathDelim + "0.3ds: it is no whole 3D Studio model: its main chunk is " +
                  std::to_string(Cut.size() + 10) + " bytes long, the file " +
                  std::to_string(Cut.size()));
    WriteFile(Folder + "/0.3ds", Make3ds(MakeCube(2)));
    EXPECT_TRUE(PackWith({}).Refused.empty());

    WriteFile(Original, TPakBuilder("SND").Entry(0x20, "RIFF....WAVE").Entry(0x21, "ID3").Build());
    std::filesystem::remove_all(FsPath(Folder));
    std::filesystem::create_directories(FsPath(Folder));
    WriteFile(Folder + "/0.wav", "a text file");
    WriteFile(Folder + "/1.mp3", "\xFF\xFB\x90\x00 a frame");
    const TPackPlan Sounds = PackWith({});
    EXPECT_TRUE(Sounds.Refused.empty());
    EXPECT_EQ(Sounds.Replacements.size(), 2u);
    EXPECT_EQ(Sounds.Warnings, (std::vector<std::string>{
                                   Folder + PathDelim +
                                   "0.wav: it is no RIFF/WAVE file, and the game takes the entry "
                                   "for one"}));
    WriteFile(Folder + "/1.mp3", "no frame");
    EXPECT_EQ(PackWith({}).Warnings.size(), 2u);
}

// As the user reads it: the files re-encoded named in the closing line, a refusal with its status.
TEST_F(TTextureBack, TheCommandLineNamesWhatItReencodedAndWhatItRefused) {
    const TTgaImage Image = ImageOf({2, 24, 0, 0, 0, 0x00}, 6, 5);
    WriteFile(Original, TPakBuilder("TEX")
                            .Entry(0x10, kGameHeader + TgaOf(Image))
                            .Entry(0x10, kGameHeader + TgaOf(Image))
                            .Build());
    std::filesystem::create_directories(FsPath(Folder));
    TTgaImage Saved = ImageOf({10, 32, 0, 0, 0, 0x28}, 6, 5);
    Saved.Rgba = Image.Rgba;
    Saved.Rgba[0] ^= 0xFF;
    WriteFile(Folder + "/1.tga", TgaOf(Saved));
    const std::string Tga = Folder + PathDelim + "1.tga";
    const TResult Packed = RunCli({Original, Folder, NewPak});
    EXPECT_EQ(Packed.Status, 0) << Packed.Err;
    EXPECT_EQ(Packed.Err, "quorvin-pack: 1 entry replaced (1 in place, 0 appended); " + Tga +
                              " written in its entry's own kind\n");

    Saved.Rgba[3] = 0;
    TPixelImage Png{6, 5, TPixelFormat::Rgba, Saved.Rgba, {}};
    WriteFile(Folder + "/0.png", TextOf(EncodePng(Png)));
    std::filesystem::remove(FsPath(NewPak));
    const TResult Refused = RunCli({Original, Folder, NewPak});
    EXPECT_EQ(Refused.Status, 2);
    EXPECT_EQ(Refused.Err, "quorvin-pack: " + Folder + PathDelim +
                               "0.png: it has transparent pixels, which a texture without alpha "
                               "cannot hold\nquorvin-pack: " +
                               NewPak + " was not written: 1 refusal above\n");
    EXPECT_FALSE(FileExists(NewPak));
}

} // namespace
} // namespace quorvin::test
