/*
 * Checks how a host takes an archive's header from a stream held in memory: which signatures pass,
 * how the count is read and how many digits it takes to write. Bytes are built by hand or with the
 * archive builder and read once through a fresh host. The tests then look at the state left in
 * that host, where the recorded progress resets tell whether the count was passed on.
 */
#include "tests/support/TMemoryStream.h"
#include "tests/support/TTestHost.h"
#include "tools/PakBuilder.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

using test::TMemoryStream;
using test::TTestHost;

std::string WithCount(std::string Head, std::int32_t Count) {
    // Cuts or pads the signature to four bytes so that the count lands at offset 4: "SNDX" keeps
    // its fourth letter, "TEX" gets a zero.
    Head.resize(4, '\0');
    TPakBuilder::PutLE32(Head, 4, Count);
    return Head;
}

TEST(ReadHeader, AcceptsTheThreeSignaturesExactly) {
    const struct {
        const char* Name;
        std::string Bytes;
        bool Accepted;
        std::int32_t Count;
        std::int32_t Digits;
    } Cases[] = {
        {"empty file", "", false, 0, 0},
        {"two bytes", "SN", false, 0, 0},
        {"only the signature", "SND", true, 0, 1},
        {"texture", WithCount("TEX", 9), true, 9, 1},
        {"model", WithCount("MDL", 10), true, 10, 2},
        {"fourth letter is not read", WithCount("SNDX", 1000), true, 1000, 4},
        {"lower case", WithCount("snd", 5), false, 0, 0},
        {"one letter lower case", WithCount("TeX", 5), false, 0, 0},
        {"other archive", WithCount("PAK", 5), false, 0, 0},
        {"count cut short", std::string("MDL?\x05", 5), true, 5, 1},
        {"count of one byte past zero", std::string("MDL?\0\0\x01", 7), true, 0x10000, 5},
        {"largest count", WithCount("SND", 2147483647), true, 2147483647, 10},
    };
    for (const auto& Case : Cases) {
        TTestHost Host;
        TMemoryStream Stream(Case.Bytes);
        EXPECT_EQ(Host.ReadHeader(Stream), Case.Accepted) << Case.Name;
        EXPECT_EQ(Host.FileCount(), Case.Count) << Case.Name;
        EXPECT_EQ(Host.Digits(), Case.Digits) << Case.Name;
        // A refused header leaves the progress alone; an accepted one resets it once, even to 0
        // for a bare signature.
        EXPECT_EQ(Host.Resets, Case.Accepted ? std::vector{Case.Count} : std::vector<int>{})
            << Case.Name;
    }
}

TEST(ReadHeader, IgnoresEveryByteItDoesNotRead) {
    std::string Bytes = TPakBuilder("TEX").Entry(0x10, "abc").Build();
    Bytes[3] = '\xFF';
    // Bytes 4 to 7 hold the count, so the loop starts after them.
    for (std::size_t i = 8; i < 256; ++i) {
        Bytes[i] = static_cast<char>(i);
    }
    TTestHost Host;
    TMemoryStream Stream(Bytes);
    EXPECT_TRUE(Host.ReadHeader(Stream));
    EXPECT_EQ(Host.FileCount(), 1);
}

TEST(ReadHeader, ANegativeCountPassesButTheProgressResetRefusesIt) {
    TTestHost Host;
    TMemoryStream Stream(WithCount("SND", -1));
    try {
        Host.ReadHeader(Stream);
        FAIL() << "a negative count was taken";
    } catch (const std::exception& Error) {
        EXPECT_STREQ(Error.what(), "Invalid progress bar range: maximum -1 is below minimum 0");
    }
    // Count and digits are set before the reset throws, so they keep the refused value. The minus
    // sign takes a place too: -1 gives 2.
    EXPECT_EQ(Host.FileCount(), -1);
    EXPECT_EQ(Host.Digits(), 2);
}

} // namespace
} // namespace quorvin
