// TGA images as ImageMagick, a reader of its own, sees them: each kind's pixels as we read them,
// and the PNG we make of them.

#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TgaFixtures.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace quorvin {
namespace {

using test::AsBytes;
using test::AsString;
using test::EveryTgaKind;
using test::MakeTgaFile;
using test::MakeTgaPicture;
using test::TTempDir;
using test::WriteFile;

// What a shell command wrote on its standard output, and whether it exited with status 0.
struct TCommandOutput {
    bool Succeeded = false;
    std::string Text;
};

TCommandOutput RunCommand(const std::string& Command) {
    // The pipe is closed on every path, a failed assertion included.
    struct TPipe {
        FILE* File;
        ~TPipe() {
            if (File != nullptr) {
                pclose(File);
            }
        }
    } Pipe{popen(Command.c_str(), "r")};
    TCommandOutput Output;
    if (Pipe.File == nullptr) {
        return Output;
    }
    char Buffer[65536];
    std::size_t Count = 0;
    while ((Count = std::fread(Buffer, 1, sizeof Buffer, Pipe.File)) > 0) {
        Output.Text.append(Buffer, Count);
    }
    const int Status = pclose(Pipe.File);
    Pipe.File = nullptr;
    Output.Succeeded = Status != -1 && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    return Output;
}

bool HasImageMagick() {
    return RunCommand("command -v convert >/dev/null 2>&1 && command -v identify >/dev/null 2>&1")
        .Succeeded;
}

std::string Quoted(const std::string& Path) {
    return "'" + Path + "'";
}

// What ImageMagick reads of a file: its pixels as 8-bit RGBA, and its width, height and whether
// it has alpha, as "W H True".
struct TMagickImage {
    std::string Rgba;
    std::string Geometry;
};

// ImageMagick keeps the rows of a TGA as they are stored and only notes their order: -auto-orient
// turns them as they are shown.
TMagickImage ReadWithImageMagick(const std::string& Path) {
    const TCommandOutput Pixels =
        RunCommand("convert " + Quoted(Path) + " -auto-orient -depth 8 rgba:- 2>/dev/null");
    const TCommandOutput Geometry =
        RunCommand("identify -format '%w %h %A' " + Quoted(Path) + " 2>/dev/null");
    return {Pixels.Succeeded ? Pixels.Text : "refused",
            Geometry.Succeeded ? Geometry.Text : "refused"};
}

// "" when the pixels are the same, otherwise where they first differ.
std::string Difference(const std::string& Got, const std::string& Expected) {
    if (Got.size() != Expected.size()) {
        return "size " + std::to_string(Got.size()) + ", not " + std::to_string(Expected.size());
    }
    for (std::size_t i = 0; i < Got.size(); ++i) {
        if (Got[i] != Expected[i]) {
            return "pixel " + std::to_string(i / 4) + ", channel " + std::to_string(i % 4) + ": " +
                   std::to_string(static_cast<unsigned char>(Got[i])) + ", not " +
                   std::to_string(static_cast<unsigned char>(Expected[i]));
        }
    }
    return "";
}

std::string AsString(const std::vector<std::uint8_t>& Bytes) {
    return std::string(Bytes.begin(), Bytes.end());
}

constexpr std::uint16_t kWidth = 261;
constexpr std::uint16_t kHeight = 3;

// Whether ImageMagick (6.9) reads images of Kind as the layout drawn in archive/TgaPayload.h
// says. It does not for three kinds, which tests/archive/TgaImageTest.cpp reads from bytes written
// out by hand instead:
// - 16-bit grey: it reads the two bytes as one 16-bit value, where they are grey and alpha;
// - 16-bit indices: it reads them as 15-bit colours and leaves the map unused;
// - true colour with a colour map: it starts the pixels within the map, not after it.
bool ImageMagickReadsKind(const TTgaKind& Kind) {
    return !(Kind.Grey() && Kind.Bits == 16) && !(Kind.Mapped() && Kind.Bits == 16) &&
           (Kind.Mapped() || Kind.MapBits == 0);
}

// The pixels ImageMagick reads of Image, which differ from ours in two ways. It widens channels of
// 5 bits by truncation, v * 255 / 31 rounded down, where ours round to the nearest (as
// archive/TgaImage.h says): one less for 16 values of the 32, so each of our 5-bit channels is
// narrowed back to its value and widened so. And it leaves the alpha bit of 16-bit map entries
// unread, which the attribute bits declare (the alpha of such an image is held against
// hand-written bytes in tests/archive/TgaImageTest.cpp).
std::string AsImageMagickReads(const TTgaImage& Image) {
    const TTgaKind& Kind = Image.Kind;
    const unsigned Bits = Kind.Mapped() ? Kind.MapBits : Kind.Bits;
    std::string Rgba = AsString(Image.Rgba);
    if (Kind.Grey() || (Bits != 15 && Bits != 16)) {
        return Rgba;
    }
    for (std::size_t i = 0; i < Rgba.size(); ++i) {
        if (i % 4 != 3) {
            const unsigned Value = (static_cast<unsigned char>(Rgba[i]) * 31u + 127) / 255;
            Rgba[i] = static_cast<char>(Value * 255 / 31);
        } else if (Kind.Mapped()) {
            Rgba[i] = '\xFF';
        }
    }
    return Rgba;
}

// Whether ImageMagick gives an image of Kind an alpha channel: where the attribute bits declare
// alpha, and for every image of 32-bit pixels or map entries, whose fourth byte it takes for
// alpha whatever they say (see the test of that byte below).
bool ImageMagickHasAlpha(const TTgaKind& Kind) {
    return Kind.HasAlpha() || (Kind.Mapped() ? Kind.MapBits : Kind.Bits) == 32;
}

TEST(TgaAgainstImageMagick, EveryKindItReadsRightReadsTheSameAsOurs) {
    if (!HasImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const TTempDir Dir;
    int Compared = 0;
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        if (!ImageMagickReadsKind(Kind)) {
            continue;
        }
        const std::string Path = Dir / "image.tga";
        const std::string File = MakeTgaFile(MakeTgaPicture(Kind, kWidth, kHeight));
        WriteFile(Path, File);
        const TTgaImage Image = DecodeTga(AsBytes(File));
        const TMagickImage Magick = ReadWithImageMagick(Path);
        EXPECT_EQ(Difference(Magick.Rgba, AsImageMagickReads(Image)), "") << Name;
        EXPECT_EQ(Magick.Geometry, std::to_string(kWidth) + " " + std::to_string(kHeight) +
                                       (ImageMagickHasAlpha(Kind) ? " True" : " False"))
            << Name;
        ++Compared;
    }
    EXPECT_EQ(Compared, 13 * 8);
}

TEST(TgaAgainstImageMagick, TheSpareByteOf32BitPixelsIsWrittenOpaqueForReadersThatTakeItForAlpha) {
    if (!HasImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    // A 32-bit image whose attribute bits declare no alpha, its fourth bytes 0 and 0x80:
    // ImageMagick takes them for alpha all the same, where we read the image as opaque. What
    // EncodeTga writes of it, ImageMagick reads as we do.
    test::TTgaPicture Picture;
    Picture.Kind = {2, 32, 0, 0, 0, 0x20};
    Picture.Width = 2;
    Picture.Height = 1;
    Picture.Values = {0x00102030, 0x80405060};
    const TTempDir Dir;
    const std::string Path = Dir / "image.tga";
    const std::string File = MakeTgaFile(Picture);
    WriteFile(Path, File);
    const TTgaImage Image = DecodeTga(AsBytes(File));
    ASSERT_EQ(Difference(AsString(Image.Rgba), "\x10\x20\x30\xFF\x40\x50\x60\xFF"), "");
    EXPECT_EQ(Difference(ReadWithImageMagick(Path).Rgba,
                         std::string("\x10\x20\x30\0\x40\x50\x60\x80", 8)),
              "");
    WriteFile(Path, AsString(EncodeTga(Image, 2, 1, Image.Rgba)));
    EXPECT_EQ(Difference(ReadWithImageMagick(Path).Rgba, AsString(Image.Rgba)), "");
}

TEST(TgaAgainstImageMagick, ThePngOfEveryKindHoldsItsPixelsAndAlphaExactlyWhereItHasAlpha) {
    if (!HasImageMagick()) {
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    }
    const TTempDir Dir;
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        const TTgaImage Image =
            DecodeTga(AsBytes(MakeTgaFile(MakeTgaPicture(Kind, kWidth, kHeight))));
        const std::string Path = Dir / "image.png";
        WriteFile(Path, AsString(EncodePng(ToPixelImage(Image))));
        const TMagickImage Magick = ReadWithImageMagick(Path);
        EXPECT_EQ(Difference(Magick.Rgba, AsString(Image.Rgba)), "") << Name;
        EXPECT_EQ(Magick.Geometry, std::to_string(kWidth) + " " + std::to_string(kHeight) +
                                       (Kind.HasAlpha() ? " True" : " False"))
            << Name;
    }
}

} // namespace
} // namespace quorvin
