// A texture given back is read no larger than its entry's image, or with --allow-new-size than a
// TGA image holds and its reader reads: a PNG file's header is compared with the entry before a
// row is read, and a stop reaches the pack inside a long read.

#include "archive/PackTextures.h"
#include "runtime/PngCodec.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PngFixtures.h"
#include "tests/support/TgaFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace quorvin {
namespace {

using test::AsBytes;
using test::Chunk;
using test::Header;
using test::kSignature;
using test::PeakGrowthKiB;

// The text of the refusal PlanTexture makes; "" where it takes the file.
std::string RefusalOf(const std::string& Entry, const std::string& File, TTextureForm Form,
                      bool AllowNewSize) {
    try {
        PlanTexture(AsBytes(Entry), AsBytes(File), Form, AllowNewSize);
    } catch (const TReplacementRefused& Error) {
        return Error.what();
    }
    return "";
}

// A PNG file whose header says Width x Height and which holds no image data at all.
std::string HeaderOnly(std::uint32_t Width, std::uint32_t Height) {
    return kSignature + Header(Width, Height, 8, 6) + Chunk("IDAT", "") + Chunk("IEND", "");
}

TEST(TextureBounds, APngIsComparedWithItsEntryByItsHeaderBeforeARowIsRead) {
    const std::string Entry = test::MakeTgaFile(TTgaKind{2, 24, 0, 0, 0, 0}, 4, 4);
    const std::string Tga8193 = test::MakeTgaFile(TTgaKind{10, 24, 0, 0, 0, 0}, 8193, 8);
    const struct {
        const char* Name;
        std::string File;
        TTextureForm Form;
        bool AllowNewSize;
        std::string Refusal;
    } Cases[] = {
        {"a 74-byte PNG claiming 32768x32768", HeaderOnly(32768, 32768), TTextureForm::Png, false,
         "it is 32768x32768 pixels, the entry's image 4x4: the game's header in front of the image "
         "may describe its size (--allow-new-size puts it in all the same)"},
        {"the same, a new size allowed", HeaderOnly(32768, 32768), TTextureForm::Png, true,
         "its PNG image cannot be read: the PNG codec refused it: the image is 32768 x 32768 "
         "pixels, more than the 67108864 that can be read"},
        {"wider than a TGA image holds", HeaderOnly(70000, 1), TTextureForm::Png, true,
         "it is 70000x1 pixels, more than a TGA image holds"},
        {"a TGA of another size", Tga8193, TTextureForm::Tga, false,
         "it is 8193x8 pixels, the entry's image 4x4: the game's header in front of the image "
         "may describe its size (--allow-new-size puts it in all the same)"},
    };
    for (const auto& Case : Cases) {
        const long Grew = PeakGrowthKiB([&] {
            EXPECT_EQ(RefusalOf(Entry, Case.File, Case.Form, Case.AllowNewSize), Case.Refusal)
                << Case.Name;
        });
        EXPECT_LT(Grew, 16 * 1024) << Case.Name;
    }
}

struct TStopped {};

TEST(TextureBounds, AStopReachesThePackInsideTheReadingOfAnImage) {
    const std::string Entry = test::MakeTgaFile(TTgaKind{2, 24, 0, 0, 0, 0}, 256, 256);
    const std::vector<std::byte> Png = EncodePng(test::FlatRgbImage(256, 256, 0x21));
    int Checks = 0;
    EXPECT_FALSE(
        PlanTexture(AsBytes(Entry), Png, TTextureForm::Png, false, [&] { ++Checks; }).Unchanged);
    for (const int StopAt : {1, std::max(1, Checks / 2), Checks}) {
        int Left = StopAt;
        EXPECT_THROW(PlanTexture(AsBytes(Entry), Png, TTextureForm::Png, false,
                                 [&] {
                                     if (--Left == 0) {
                                         throw TStopped();
                                     }
                                 }),
                     TStopped)
            << "stopped at check " << StopAt;
    }
}

} // namespace
} // namespace quorvin
