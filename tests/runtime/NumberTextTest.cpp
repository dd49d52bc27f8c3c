/*
 * Checks the hexadecimal text of 32-bit values and the narrowing of 64-bit ones, at the limits and
 * just past them.
 */
#include "runtime/NumberText.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvin {
namespace {

TEST(IntToHex, PadsToTheDigitsAndKeepsLongerValuesWhole) {
    // Digits is a least width, never a cut: 0x154 at 8 gains five zeros, 0x1A2 at 2 keeps its
    // three digits.
    const struct {
        std::uint32_t Value;
        int Digits;
        const char* Text;
    } Cases[] = {
        {0, 2, "00"},
        {5, 2, "05"},
        {255, 2, "FF"},
        {0x1A2, 2, "1A2"},
        {0x154, 8, "00000154"},
        {0xFFFFFFFF, 8, "FFFFFFFF"},
        {0xABCDEF, 1, "ABCDEF"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(IntToHex(Case.Value, Case.Digits), Case.Text) << Case.Value;
    }
}

TEST(CheckedInt32, RefusesWhatDoesNotFitThirtyTwoBits) {
    // Held in 64 bits so that Max + 1 and Min - 1 below do not overflow.
    constexpr std::int64_t Max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Min = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(CheckedInt32(Max), Max);
    EXPECT_EQ(CheckedInt32(Min), Min);
    // The low 32 bits of 1 << 40 are all zero, so plain truncation would turn it into 0.
    for (const std::int64_t Value : {Max + 1, Min - 1, std::int64_t{1} << 40}) {
        try {
            CheckedInt32(Value);
            ADD_FAILURE() << Value << " passed";
        } catch (const std::exception& Error) {
            EXPECT_STREQ(Error.what(), "Range check error");
        }
    }
}

} // namespace
} // namespace quorvin
