/*
 * Table-driven checks of how an extracted entry is named: the extension comes from its type code
 * alone, while the zero-padded number also depends on the count in an archive header that the host
 * has to read first.
 */
#include "tests/support/TMemoryStream.h"
#include "tests/support/TTestHost.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

TEST(ExtensionFor, SoundsByNameEverythingElseInHex) {
    const struct {
        // Signed, yet expected as its 32-bit pattern in upper-case hex of at least two digits: 5
        // gives ".05", -1 gives ".FFFFFFFF".
        std::int32_t Code;
        const char* Extension;
    } Cases[] = {
        {0x20, ".wav"},
        {0x21, ".mp3"},
        {5, ".05"},
        {255, ".FF"},
        {0x1A2, ".1A2"},
        {0x22, ".22"},
        {0x1F, ".1F"},
        {-1, ".FFFFFFFF"},
        {INT32_MIN, ".80000000"},
        {0x7FFFFFFF, ".7FFFFFFF"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(test::TTestHost::ExtensionFor(Case.Code), Case.Extension) << Case.Code;
    }
}

TEST(PadNumber, GivesEveryIndexTheWidthOfTheCount) {
    const struct {
        // The width is that of Count, not of the last index: 10 entries end at index 9, still
        // written "09".
        std::int32_t Count, Index;
        const char* Text;
    } Cases[] = {
        {10, 0, "00"},    {10, 9, "09"},     {9, 8, "8"},
        {12, 7, "07"},    {1000, 0, "0000"}, {1000, 999, "0999"},
        {100, 99, "099"}, {1, 0, "0"},       {2147483647, 5, "0000000005"},
    };
    for (const auto& Case : Cases) {
        // A fresh host for each case keeps one header's count out of the next.
        test::TTestHost Host;
        std::string Header = TPakBuilder("SND").Count(Case.Count).Build();
        test::TMemoryStream Stream(Header);
        ASSERT_TRUE(Host.ReadHeader(Stream));
        EXPECT_EQ(Host.PadNumber(Case.Index), Case.Text) << Case.Count << " " << Case.Index;
    }
}

} // namespace
} // namespace quorvin
