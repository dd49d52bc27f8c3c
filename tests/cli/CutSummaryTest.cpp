// The closing line of quorvin-unpack --cut-headers in Russian: how many entries lost the game's
// header, in the form their number takes, and how many were written whole.

#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"
#include "tools/samples/SampleFiles.h"

#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

// Builds one TEX archive per case, with Cut entries that hold a TGA behind some leading bytes and
// Whole entries that hold no image, then runs the program on it in Russian and checks how standard
// error ends. The runs share one temporary folder, while each has its own archive and output
// folder.
TEST(TCutSummary, SaysInRussianHowManyEntriesLostTheirHeader) {
    if (!CanRunIn(TLanguage::Russian)) {
        GTEST_SKIP() << "a child speaks its parent's language only";
    }
    TTempDir Temp;
    const std::string Image = MakeTga(2, 2, 24, TPattern::Gradient);
    const struct {
        int Cut, Whole;
        std::string Line;
    } Cases[] = {
        {1, 1, "quorvin-unpack: у 1 записи отрезан игровой заголовок, записано целиком: 1\n"},
        {2, 0, "quorvin-unpack: у 2 записей отрезан игровой заголовок, записано целиком: 0\n"},
        {5, 2, "quorvin-unpack: у 5 записей отрезан игровой заголовок, записано целиком: 2\n"},
        {21, 0, "quorvin-unpack: у 21 записи отрезан игровой заголовок, записано целиком: 0\n"},
    };
    // The noun follows the number's last digits, so 21 reads "записи" like 1, while 2 and 5 read
    // "записей".
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Cut);
        TPakBuilder Builder("TEX");
        for (int i = 0; i < Case.Cut; ++i) {
            Builder.Entry(0x10, "game header" + Image);
        }
        for (int i = 0; i < Case.Whole; ++i) {
            Builder.Entry(0x10, "no image at all");
        }
        // Cut is the only part of the names that varies, so its values must differ between cases.
        const std::string Pak = Temp / ("cut-" + std::to_string(Case.Cut) + ".pak");
        WriteFile(Pak, Builder.Build());
        const TResult Result = RunCli(
            {"--cut-headers", Pak, Temp / ("out-" + std::to_string(Case.Cut))}, TLanguage::Russian);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        // Only the ending is compared, which leaves room for messages printed before the closing
        // line.
        EXPECT_TRUE(Result.Err.ends_with(Case.Line)) << Result.Err;
    }
}

} // namespace
} // namespace quorvin::test
