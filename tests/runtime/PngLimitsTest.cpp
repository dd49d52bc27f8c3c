// PNG files read no larger than their caller allows and than their data holds: a header's claim is
// checked before a row is read, rows take memory as they arrive, and a stop ends a read or a write
// between two rows.

#include "runtime/PngCodec.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/PngFixtures.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvin {
namespace {

using test::Chunk;
using test::Header;
using test::kSignature;
using test::PeakGrowthKiB;
using test::StoredZlib;

std::span<const std::byte> BytesOf(const std::string& Text) {
    return std::as_bytes(std::span(Text));
}

// The text of the TPngError that Read throws; "" when it throws none.
template <class TRead> std::string PngErrorOf(TRead&& Read) {
    try {
        Read();
    } catch (const TPngError& Error) {
        return Error.what();
    }
    return "";
}

// A file whose header says Width x Height RGBA, holding one row of it at most.
std::string OneRowOf(std::uint32_t Width, std::uint32_t Height) {
    const std::string Row = std::string(1, '\0') + std::string(std::size_t{Width} * 4, '\x7F');
    return kSignature + Header(Width, Height, 8, 6) + Chunk("IDAT", StoredZlib(Row)) +
           Chunk("IEND", "");
}

TEST(ReadPngHeader, ReadsTheSizeAndKindOnlyFromAnIhdrThatStartsTheFile) {
    const std::optional<TPngHeader> Header = ReadPngHeader(BytesOf(OneRowOf(300, 200)));
    ASSERT_TRUE(Header);
    EXPECT_EQ(Header->Width, 300u);
    EXPECT_EQ(Header->Height, 200u);
    EXPECT_EQ(Header->BitDepth, 8);
    EXPECT_EQ(Header->ColourType, 6);
    EXPECT_FALSE(Header->Interlaced);
    EXPECT_TRUE(ReadPngHeader(BytesOf(kSignature + test::Header(1, 1, 1, 0, true)))->Interlaced);
    for (const std::string& NoHeader :
         {std::string(), kSignature, kSignature + Chunk("IEND", ""),
          kSignature + Chunk("IHDR", std::string(12, '\1')), "GIF89a" + std::string(40, '\0')}) {
        EXPECT_FALSE(ReadPngHeader(BytesOf(NoHeader))) << NoHeader.size() << " bytes";
    }
}

TEST(DecodePng, RefusesAHeaderPastItsLimitsBeforeARowIsRead) {
    const std::string Prefix = "the PNG codec refused it: ";
    const struct {
        const char* Name;
        std::string File;
        TPngLimits Limits;
        std::string Refusal;
    } Cases[] = {
        {"a 74-byte file claiming 32768 x 32768",
         kSignature + Header(32768, 32768, 8, 6) + Chunk("IDAT", "") + Chunk("IEND", ""),
         {},
         Prefix + "the image is 32768 x 32768 pixels, more than the 67108864 that can be read"},
        {"one pixel wider than asked for",
         OneRowOf(5, 4),
         {4, 4, 16},
         Prefix + "the image is 5 x 4 pixels, more than 4 across or 4 down"},
        {"one row higher than asked for",
         OneRowOf(4, 5),
         {4, 4, 16},
         Prefix + "the image is 4 x 5 pixels, more than 4 across or 4 down"},
        {"more pixels than asked for",
         OneRowOf(8, 1),
         {8, 8, 7},
         Prefix + "the image is 8 x 1 pixels, more than the 7 that can be read"},
        {"the size asked for", OneRowOf(8, 1), {8, 1, 8}, ""},
    };
    for (const auto& Case : Cases) {
        const long Grew = PeakGrowthKiB([&] {
            EXPECT_EQ(PngErrorOf([&] { DecodePng(BytesOf(Case.File), Case.Limits); }), Case.Refusal)
                << Case.Name;
        });
        EXPECT_LT(Grew, 16 * 1024) << Case.Name;
    }
}

TEST(DecodePng, TakesMemoryForTheRowsTheFileHoldsNotForThoseItsHeaderClaims) {
    if (!test::kPeaksMeasured) {
        GTEST_SKIP() << "memory is not measured under AddressSanitizer";
    }
    // 8000 x 8000 RGBA is 244 MiB, within the limits; the file holds one row of it.
    const std::string File = OneRowOf(8000, 8000);
    const long Grew =
        PeakGrowthKiB([&] { EXPECT_NE(PngErrorOf([&] { DecodePng(BytesOf(File)); }), ""); });
    EXPECT_LT(Grew, 32 * 1024);
}

// A stop asked for by a check.
struct TStopped {};

// libpng is called a row at a time, and checks between rows; WIC a strip of 4 MiB at a time.
#ifdef _WIN32
constexpr int kChecksAtLeast = 1;
#else
constexpr int kChecksAtLeast = 300;
#endif

TEST(PngCodec, ChecksForAStopBetweenRowsAndLeavesByIt) {
    const TPixelImage Image = test::FlatRgbImage(64, 300, 0x55);
    const std::vector<std::byte> File = EncodePng(Image);
    for (const bool Writing : {true, false}) {
        int Checks = 0;
        const TStopCheck CountChecks = [&] { ++Checks; };
        Writing ? (void)EncodePng(Image, CountChecks) : (void)DecodePng(File, {}, CountChecks);
        EXPECT_GE(Checks, kChecksAtLeast) << (Writing ? "writing" : "reading");

        int Left = std::min(Checks, 50);
        const TStopCheck StopAtFiftieth = [&] {
            if (--Left == 0) {
                throw TStopped();
            }
        };
        EXPECT_THROW(Writing ? (void)EncodePng(Image, StopAtFiftieth)
                             : (void)DecodePng(File, {}, StopAtFiftieth),
                     TStopped)
            << (Writing ? "writing" : "reading");
        EXPECT_EQ(Left, 0);
    }
}

} // namespace
} // namespace quorvin
