// A texture given back with a few pixels edited changes those pixels only: every other stored
// value, the bits of an edited pixel that its colour does not show, and all around the image data
// (image id, colour map, TGA 2.0 footer and its areas) stay as the entry held them. An entry whose
// image cannot be read takes any whole NN.tga as it is.

#include "archive/PackTextures.h"
#include "archive/TEntryReader.h"
#include "archive/TgaPayload.h"
#include "runtime/PngCodec.h"
#include "tests/support/TgaFixtures.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace quorvin {
namespace {

using test::AsBytes;
using test::AsString;
using test::MakeTgaFile;
using test::MakeTgaPicture;
using test::SplitTgaFile;
using test::TgaFooterTail;
using test::TTgaPackets;
using test::TTgaParts;
using test::TTgaPicture;

const std::string kExtension(40, 'x');
const std::string kDeveloper = "developer's notes";

// The bits of a pixel's stored value that its colour does not show.
std::uint32_t SpareBitsOf(const TTgaKind& Kind) {
    const unsigned Attribute = Kind.AttributeBits();
    if (Kind.Mapped()) {
        return 0;
    }
    if (Kind.Grey()) {
        return Kind.Bits == 16 && Attribute != 8 ? 0xFF00 : 0;
    }
    if (Kind.Bits == 32) {
        return Attribute != 8 ? 0xFF000000 : 0;
    }
    return Kind.Bits == 15 || (Kind.Bits == 16 && Attribute != 1) ? 0x8000 : 0;
}

// A picture of Kind whose spare bits hold data, alike for alike values so that runs stay runs.
TTgaPicture SparePicture(const TTgaKind& Kind, std::uint16_t Width, std::uint16_t Height) {
    TTgaPicture Picture = MakeTgaPicture(Kind, Width, Height);
    Picture.Id = "kept id";
    Picture.XOrigin = 12;
    const std::uint32_t Spare = SpareBitsOf(Kind);
    for (std::uint32_t& Value : Picture.Values) {
        Value = (Value & ~Spare) | (test::tga_detail::Scatter(Value + 11) & Spare);
    }
    return Picture;
}

std::size_t DataEndOf(const std::string& File, const TTgaParts& Parts) {
    return File.size() - Parts.Tail.size();
}

bool FoundWhole(std::span<const std::byte> Tga) {
    TMemoryEntryReader Entry(Tga);
    return FindTgaPayload(Entry) == std::int64_t{0};
}

// Every kind, raw and run-length, in every row order: one pixel takes the colour of another, and
// nothing else changes, but for the footer's offsets where the image data's length does.
TEST(RewriteTga, KeepsEveryStoredValueButTheEditedPixelsColour) {
    for (const test::TNamedTgaKind& Named : test::EveryTgaKind()) {
        for (const TTgaPackets Packets : {TTgaPackets::ByRow, TTgaPackets::AcrossRows}) {
            SCOPED_TRACE(Named.Name + (Packets == TTgaPackets::ByRow ? ", by row" : ", across"));
            const TTgaPicture Picture = SparePicture(Named.Kind, 7, 4);
            const std::string File =
                test::WithTgaFooter(MakeTgaFile(Picture, Packets), kExtension, kDeveloper);
            const TTgaImage Image = DecodeTga(AsBytes(File));
            if (Packets == TTgaPackets::ByRow) {
                EXPECT_EQ(AsString(RewriteTga(AsBytes(File), 7, 4, Image.Rgba)), File);
            }
            // Pixel 1 lies in a run of the top row, the last one in the row of its own values.
            const std::size_t Last = Picture.Values.size() - 1;
            std::vector<std::uint8_t> Rgba = Image.Rgba;
            std::copy_n(Rgba.end() - 4, 4, Rgba.begin() + 4);
            ASSERT_NE(Rgba, Image.Rgba);

            const std::string Made = AsString(RewriteTga(AsBytes(File), 7, 4, Rgba));
            const TTgaParts Got = SplitTgaFile(Made);
            const TTgaParts Want = SplitTgaFile(File);
            std::vector<std::uint32_t> Expected = Picture.Values;
            const std::uint32_t Spare = SpareBitsOf(Named.Kind);
            Expected[1] = (Picture.Values[Last] & ~Spare) | (Picture.Values[1] & Spare);
            EXPECT_EQ(Got.Head, Want.Head);
            EXPECT_EQ(Got.Picture.Values, Expected);
            EXPECT_EQ(Got.Tail, TgaFooterTail(DataEndOf(Made, Got), kExtension, kDeveloper));
            EXPECT_EQ(DecodeTga(AsBytes(Made)).Rgba, Rgba);
            EXPECT_TRUE(FoundWhole(AsBytes(Made)));
        }
    }
}

TEST(RewriteTga, RefusesWhatDecodeTgaRefusesAndWhatTheKindCannotHold) {
    const std::string File = MakeTgaFile(SparePicture({2, 24, 0, 0, 0, 0}, 4, 2));
    std::vector<std::uint8_t> Rgba = DecodeTga(AsBytes(File)).Rgba;
    const auto Refusal = [&](const std::string& Original) {
        try {
            RewriteTga(AsBytes(Original), 4, 2, Rgba);
        } catch (const TTgaError& Error) {
            return std::string(Error.what());
        }
        return std::string();
    };
    EXPECT_EQ(Refusal(File.substr(0, File.size() - 1)),
              "the image data ends after 7 of its 8 pixels");
    Rgba[7] = 3;
    EXPECT_EQ(Refusal(File),
              "it has transparent pixels, which a texture without alpha cannot hold");
}

// The faults of the table of the entries' kinds, one pixel edited through the PNG (or a TGA of
// another kind): each pixel untouched keeps its stored value, the edited one the bits it does not
// show, and all around the data is kept.
TEST(PlanTexture, AnEditedPixelChangesThatPixelOnly) {
    TTgaPicture Twice = SparePicture({1, 8, 24, 0, 4, 0x20}, 8, 4);
    Twice.MapValues = {0x112233, 0x445566, 0x445566, 0x778899};
    for (std::size_t i = 0; i < Twice.Values.size(); ++i) {
        Twice.Values[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 2 : 3;
    }
    const TTgaPicture Wide = SparePicture({2, 32, 0, 0, 0, 0}, 8, 4);
    const TTgaPicture Short = SparePicture({2, 16, 0, 0, 0, 0}, 8, 4);
    const TTgaPicture Grey = SparePicture({3, 16, 0, 0, 0, 0x20}, 8, 4);
    const TTgaPicture Packed = SparePicture({10, 32, 0, 0, 0, 0x20}, 8, 4);
    const TTgaKind AnotherKind{10, 32, 0, 0, 0, 0x28};
    using TRgba = std::array<std::uint8_t, 4>;
    const struct {
        const char* Name;
        TTgaPicture Picture;
        bool Footer;
        std::size_t Pixel;
        TRgba Colour;
        std::uint32_t Stored; // the edited pixel's new value, before its spare bits
        std::optional<TTgaKind> SavedAs;
    } Cases[] = {
        {"32-bit, the 4th byte holding data", Wide, false, 9, {1, 2, 3, 255}, 0x010203, {}},
        {"16-bit, the top bit mixed", Short, false, 9, {255, 0, 0, 255}, 0x7C00, {}},
        {"16-bit grey, the high byte holding data", Grey, false, 9, {16, 16, 16, 255}, 0x10, {}},
        {"a map holding a colour twice", Twice, false, 0, {0x44, 0x55, 0x66, 255}, 1, {}},
        {"run-length, with a footer", Packed, true, 9, {1, 2, 3, 255}, 0x010203, {}},
        {"a footer, an extension and a developer area", Short, true, 31, {0, 0, 0, 255}, 0, {}},
        {"saved as a TGA of another kind", Wide, true, 9, {1, 2, 3, 255}, 0x010203, AnotherKind},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TTgaPicture& Picture = Case.Picture;
        const std::string Tga = MakeTgaFile(Picture);
        const std::string Entry =
            Case.Footer ? test::WithTgaFooter(Tga, kExtension, kDeveloper) : Tga;
        std::vector<std::uint8_t> Rgba = DecodeTga(AsBytes(Entry)).Rgba;
        ASSERT_FALSE(std::equal(Case.Colour.begin(), Case.Colour.end(),
                                Rgba.begin() + static_cast<std::ptrdiff_t>(4 * Case.Pixel)));
        std::copy(Case.Colour.begin(), Case.Colour.end(),
                  Rgba.begin() + static_cast<std::ptrdiff_t>(4 * Case.Pixel));
        TTgaImage Saved;
        if (Case.SavedAs) {
            Saved.Kind = *Case.SavedAs;
        }
        const std::vector<std::byte> File =
            Case.SavedAs ? EncodeTga(Saved, Picture.Width, Picture.Height, Rgba)
                         : EncodePng({Picture.Width, Picture.Height, TPixelFormat::Rgba, Rgba, {}});
        const TTextureReplacement Plan = PlanTexture(
            AsBytes(Entry), File, Case.SavedAs ? TTextureForm::Tga : TTextureForm::Png, false);
        ASSERT_FALSE(Plan.Unchanged);
        ASSERT_FALSE(Plan.Tga.empty());

        const std::string Made = AsString(Plan.Tga);
        const TTgaParts Got = SplitTgaFile(Made);
        const TTgaParts Want = SplitTgaFile(Entry);
        std::vector<std::uint32_t> Expected = Picture.Values;
        const std::uint32_t Spare = SpareBitsOf(Picture.Kind);
        Expected[Case.Pixel] = Case.Stored | (Picture.Values[Case.Pixel] & Spare);
        EXPECT_EQ(Got.Head, Want.Head);
        EXPECT_EQ(Got.Picture.Values, Expected);
        EXPECT_EQ(Got.Tail,
                  Case.Footer ? TgaFooterTail(DataEndOf(Made, Got), kExtension, kDeveloper) : "");
        if (Picture.Kind.RunLength()) {
            // The edit splits a run: the data is longer, and the footer's offsets moved with it.
            EXPECT_NE(DataEndOf(Made, Got), DataEndOf(Entry, Want));
        }
        EXPECT_EQ(DecodeTga(Plan.Tga).Rgba, Rgba);
        EXPECT_TRUE(FoundWhole(Plan.Tga));
    }
}

// With --allow-new-size no pixel stands where one stood: the pixels are written anew, all around
// them kept.
TEST(PlanTexture, AnImageOfANewSizeKeepsAllAroundItsPixels) {
    const TTgaPicture Picture = SparePicture({2, 32, 0, 0, 0, 0}, 8, 4);
    const std::string Entry = test::WithTgaFooter(MakeTgaFile(Picture), kExtension, kDeveloper);
    std::vector<std::uint8_t> Rgba(9 * 4 * 4);
    for (std::size_t i = 0; i < Rgba.size(); ++i) {
        Rgba[i] = i % 4 == 3 ? 255 : 0x5A;
    }
    const TTextureReplacement Plan = PlanTexture(
        AsBytes(Entry), EncodePng({9, 4, TPixelFormat::Rgba, Rgba, {}}), TTextureForm::Png, true);
    const std::string Made = AsString(Plan.Tga);
    const TTgaParts Got = SplitTgaFile(Made);
    std::string Head = SplitTgaFile(Entry).Head;
    Head[12] = 9;
    EXPECT_EQ(Got.Head, Head);
    EXPECT_EQ(Got.Picture.Values, std::vector<std::uint32_t>(9 * 4, 0xFF5A5A5A));
    EXPECT_EQ(Got.Tail, TgaFooterTail(DataEndOf(Made, Got), kExtension, kDeveloper));
    EXPECT_EQ(DataEndOf(Made, Got), DataEndOf(Entry, SplitTgaFile(Entry)) + 4 * 4);
    EXPECT_TRUE(FoundWhole(Plan.Tga));
}

// An entry whose image cannot be read was written as NN.tga: changed, any whole TGA image goes
// back as it is, readable or not; what is no whole image is refused still.
TEST(PlanTexture, AnEntryThatCannotBeReadTakesAnyWholeTgaAsItIs) {
    TTgaPicture Picture = MakeTgaPicture({1, 8, 24, 0, 4, 0}, 8, 4);
    Picture.Values[5] = 9;
    const std::string Entry = MakeTgaFile(Picture);
    TTgaPicture Changed = Picture;
    Changed.Values[0] = Changed.Values[0] == 1 ? 2 : 1;
    TTgaPicture Mended = Picture;
    Mended.Values[5] = 3;
    const std::string PastMap = "a colour map index 9 lies past the map's 4 entries";
    const struct {
        const char* Name;
        std::string File;
        TTextureForm Form;
        std::string Refusal; // "" where it goes in as it is
    } Cases[] = {
        {"one byte changed, unreadable still", MakeTgaFile(Changed), TTextureForm::Tga, ""},
        {"mended", MakeTgaFile(Mended), TTextureForm::Tga, ""},
        {"with a footer", test::WithTgaFooter(MakeTgaFile(Changed), "", kDeveloper),
         TTextureForm::Tga, ""},
        {"cut short", MakeTgaFile(Changed).substr(0, Entry.size() - 1), TTextureForm::Tga,
         "it is no whole TGA image: the image data ends after 31 of its 32 pixels"},
        {"with a byte more", MakeTgaFile(Mended) + "!", TTextureForm::Tga,
         "it is no whole TGA image: its image data does not end where the file does"},
        {"a PNG",
         AsString(EncodePng({8, 4, TPixelFormat::Rgba, std::vector<std::uint8_t>(128), {}})),
         TTextureForm::Png,
         "the entry's TGA image cannot be read (" + PastMap + "): put it back as a TGA image"},
    };
    ASSERT_THROW(DecodeTga(AsBytes(Entry)), TTgaError);
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            const TTextureReplacement Plan =
                PlanTexture(AsBytes(Entry), AsBytes(Case.File), Case.Form, false);
            EXPECT_EQ(Case.Refusal, "");
            EXPECT_FALSE(Plan.Unchanged);
            EXPECT_TRUE(Plan.Tga.empty());
        } catch (const TReplacementRefused& Error) {
            EXPECT_EQ(Error.what(), Case.Refusal);
        }
    }
}

} // namespace
} // namespace quorvin
