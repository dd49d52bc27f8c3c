// Conversions on worker threads: each payload gives what a conversion on the run's own thread
// gives, in the order asked, and a run that converts writes, logs and stops as one that does not.

#include "archive/ConversionPool.h"

#include "archive/ExtractLog.h"
#include "runtime/PngCodec.h"
#include "tests/archive/RunFixture.h"
#include "tests/support/TgaFixtures.h"
#include "tools/samples/SampleFiles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvin {
namespace {

using namespace test;

// Makes a fresh copy at each call, so one can be handed to a conversion while the text stays for
// the comparison.
std::vector<std::byte> Bytes(const std::string& Text) {
    const auto Span = AsBytes(Text);
    return {Span.begin(), Span.end()};
}

// Textures of several kinds and sizes, with payloads no reader takes among them: one cut short,
// one that is no image at all.
std::vector<std::string> MixedPayloads() {
    const std::vector<TNamedTgaKind> Kinds = EveryTgaKind();
    std::vector<std::string> Payloads;
    for (std::size_t i = 0; i < 24; ++i) {
        // Sides run from 3 to 118 pixels in steps of 5, odd and even in turn. The remainder below
        // keeps the index within Kinds, however many there are.
        const auto Side = static_cast<std::uint16_t>(3 + i * 5);
        std::string Tga = MakeTgaFile(Kinds[i * 7 % Kinds.size()].Kind, Side, Side);
        // Of the 24 payloads, 4, 10, 16 and 22 are cut to half their bytes, and 5, 11, 17 and 23
        // are plain text; the other 16 stay whole.
        if (i % 6 == 4) {
            Tga.resize(Tga.size() / 2);
        } else if (i % 6 == 5) {
            Tga = "no image at all";
        }
        Payloads.push_back(std::move(Tga));
    }
    return Payloads;
}

class ConversionPoolTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(ConversionPoolTest, GivesWhatAConversionOnTheCallersThreadGivesInTheOrderAsked) {
    const std::vector<std::string> Payloads = MixedPayloads();
    std::vector<std::future<TConvertedPayload>> Results;
    // Serves the conversions made on this thread for comparison; the pool is not given it.
    TConversionBudget Budget(DefaultConversionBudget());
    {
        TConversionPool Pool(GetParam());
        EXPECT_EQ(Pool.Threads(), GetParam());
        // All payloads are asked for before the first result is taken, so that workers can have
        // several in hand. The futures are kept in the order asked, and a result that landed in
        // another's place would differ from the payload of its index.
        for (const std::string& Payload : Payloads) {
            Results.push_back(Pool.Convert(TArchiveKind::Texture, Bytes(Payload)));
        }
        for (std::size_t i = 0; i < Payloads.size(); ++i) {
            SCOPED_TRACE("payload " + std::to_string(i));
            const TConvertedPayload Got = Results[i].get();
            const TConvertedPayload Expected =
                ConvertRead(TArchiveKind::Texture, Bytes(Payloads[i]), Budget);
            // The payload's own bytes come back with the result, whether or not it was converted.
            EXPECT_EQ(Got.Bytes, Bytes(Payloads[i]));
            EXPECT_EQ(Got.NotConverted, Expected.NotConverted);
            // This ends the test on a difference, since the lines below read both conversions.
            ASSERT_EQ(Got.Conversion.has_value(), Expected.Conversion.has_value());
            if (Got.Conversion) {
                EXPECT_EQ(Got.Conversion->Extension, ".png");
                EXPECT_EQ(Got.Conversion->Bytes, Expected.Conversion->Bytes);
            } else {
                EXPECT_NE(Got.NotConverted, "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ConversionPoolTest, ::testing::Values(0u, 1u, 3u),
                         [](const auto& Info) { return std::to_string(Info.param) + "_threads"; });

// One worker is given 40 large images and the pool goes at once. The test counts on the worker not
// getting through them all in that time, and so looks at the last one only.
TEST(ConversionPool, DropsTheConversionsNotBegunWhenItGoes) {
    const std::string Large = MakeTgaFile(TTgaKind{2, 32, 0, 0, 0, 8}, 512, 512);
    std::future<TConvertedPayload> Last;
    {
        TConversionPool Pool(1);
        for (int i = 0; i < 40; ++i) {
            Last = Pool.Convert(TArchiveKind::Texture, Bytes(Large));
        }
    }
    // The pool is gone, and with it its thread: the conversion it never began says so at once.
    try {
        // A promise destroyed without a value makes its future ready with broken_promise, so this
        // throws and does not wait.
        Last.get();
        ADD_FAILURE() << "the last of 40 conversions was done before the pool went";
    } catch (const std::future_error& Error) {
        EXPECT_EQ(Error.code(), std::future_errc::broken_promise);
    }
}

// Runs over an archive of 21 records: 20 images, one of which cannot be converted, and an empty
// record among them.
class ConvertingRunTest : public TRunFixture {
protected:
    static constexpr int kEntries = 20;
    // The TGA image of each entry, by index (the empty record leaves a gap after 11).
    std::vector<std::string> Payloads;

    void SetUp() override {
        TPakBuilder Builder("TEX");
        for (int i = 0; i < kEntries; ++i) {
            // Sides go from 16 to 35, so an image written under another entry's name would show by
            // its size.
            const auto Side = static_cast<std::uint16_t>(16 + i);
            std::string Tga = MakeTgaFile(TTgaKind{10, 32, 0, 0, 0, 8}, Side, Side);
            if (i == 7) {
                // Found, but an index lies past its colour map: written as it is.
                TTgaPicture Picture = MakeTgaPicture(TTgaKind{1, 8, 24, 0, 4, 0}, Side, Side);
                Picture.Values[3] = 200;
                Tga = MakeTgaFile(Picture);
            }
            Builder.Entry(kSampleAlphaTextureCode, WithGameHeader("QVTEXA", Tga));
            // Kept without the game header, as the bytes a written file is compared with.
            Payloads.push_back(Tga);
            // The empty record takes index 12, so the image made at i = 12 is entry 13 and the
            // last is entry 20. The empty string keeps Payloads in step with the table.
            if (i == 11) {
                Builder.Empty();
                Payloads.emplace_back();
            }
        }
        WriteArchive(Builder);
        Host.ConvertPayloads(true);
    }

    std::vector<std::int32_t> WrittenIndices() const {
        std::vector<std::int32_t> Indices;
        for (const TWrittenEntry& Entry : Host.Written) {
            Indices.push_back(Entry.Index);
        }
        return Indices;
    }
};

TEST_F(ConvertingRunTest, WritesAndLogsEveryEntryInTheTablesOrder) {
    ASSERT_EQ(Run(), "");
    std::vector<std::int32_t> Expected;
    // Indices 0 to 20 without the empty 12, which makes 20 entries.
    for (std::int32_t i = 0; i <= kEntries; ++i) {
        if (i != 12) {
            Expected.push_back(i);
        }
    }
    EXPECT_EQ(WrittenIndices(), Expected);
    ASSERT_EQ(Host.Progress.size(), Expected.size());
    // Progress must not run backwards, even if a later image is converted before an earlier one.
    EXPECT_TRUE(std::is_sorted(Host.Progress.begin(), Host.Progress.end()));
    std::string Lines = std::string(kStartLine) + "\r\n";
    for (const TWrittenEntry& Entry : Host.Written) {
        SCOPED_TRACE(Entry.Name);
        const std::string& Tga = Payloads[static_cast<std::size_t>(Entry.Index)];
        // The entry that cannot be converted still loses its game header and keeps the image's own
        // extension and bytes.
        if (Entry.Index == 7) {
            EXPECT_EQ(Entry.HeaderCut, THeaderCut::Cut);
            EXPECT_EQ(Entry.Name, "07.tga");
            EXPECT_EQ(Out(Entry.Name), Tga);
        } else {
            EXPECT_EQ(Entry.HeaderCut, THeaderCut::Converted);
            EXPECT_EQ(Entry.Name, Host.PadNumber(Entry.Index) + ".png");
            // Compared by pixels: the PNG decoded again must give what the TGA decodes to.
            EXPECT_EQ(DecodePng(AsBytes(Out(Entry.Name))).Pixels, DecodeTga(AsBytes(Tga)).Rgba);
        }
        // The number in the line counts the empty record too: 388 for index 11, then 412 for index
        // 13.
        Lines += EntryLine(Entry.Name, 256 + 12 * Entry.Index, Entry.Record) + "\r\n";
    }
    EXPECT_EQ(Log(), Lines + kFinishLine + "\r\n");
    // One more than the entries, for the log.
    EXPECT_EQ(ListDir(OutDir).size(), Expected.size() + 1);
}

// The stop comes at entry 5, which is still written. Later entries, converted already or not, must
// leave neither a file nor a line in the log.
TEST_F(ConvertingRunTest, StoppedWritesNoneOfTheEntriesConvertedAheadOfIt) {
    Host.StopAt = 5;
    ASSERT_EQ(Run(), "");
    EXPECT_EQ(WrittenIndices(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    std::vector<std::string> Files = ListDir(OutDir);
    // Sorted so that the comparison does not hang on the order in which the folder is listed.
    std::sort(Files.begin(), Files.end());
    EXPECT_EQ(Files, (std::vector<std::string>{"00.png", "01.png", "02.png", "03.png", "04.png",
                                               "05.png", "Extract.log"}));
    // The variable hides the method of the same name, so the call needs this.
    const std::string Log = this->Log();
    EXPECT_NE(Log.find("05.png"), std::string::npos);
    EXPECT_EQ(Log.find("06.png"), std::string::npos);
}

} // namespace
} // namespace quorvin
