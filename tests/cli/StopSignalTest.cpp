// A stop sent twice at once (`timeout -s INT` sends SIGINT to the program and to its group) is one
// stop; a second one later, or a third, is the user's second Ctrl+C.

#include "archive/ExtractLog.h"
#include "cli/StopSignals.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace quorvin::test {
namespace {

TEST(TStopSignals, ASecondSignalWithinHalfASecondIsTheSameStop) {
    const struct {
        const char* Name;
        std::int64_t FirstMs, AgainMs;
        bool Same;
    } Cases[] = {
        {"at the same moment", 1000, 1000, true},
        {"half a second later", 1000, 1500, true},
        {"just past half a second", 1000, 1501, false},
        {"a minute later", 1000, 61000, false},
        // Handlers on threads of their own may read the clock in one order and take their turns
        // in the other.
        {"its time read before the first's", 1000, 990, true},
        {"a second before", 2000, 999, false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(IsSameStop(Case.FirstMs, Case.AgainMs), Case.Same) << Case.Name;
    }
}

TEST(TStopSignals, OnlyTheSecondSignalMayBeTheFirstOnesStop) {
    using enum TStopSignal;
    const struct {
        const char* Name;
        std::vector<std::int64_t> TimesMs;
        std::vector<TStopSignal> Taken;
    } Cases[] = {
        {"one", {5000}, {First}},
        {"the same stop twice", {5000, 5002}, {First, SameStop}},
        {"a third at once", {5000, 5002, 5004}, {First, SameStop, EndNow}},
        {"a second later on", {5000, 5600}, {First, EndNow}},
        {"a third, later on", {5000, 5001, 9000}, {First, SameStop, EndNow}},
    };
    for (const auto& Case : Cases) {
        TStopSignalSequence Signals;
        std::vector<TStopSignal> Taken;
        for (const std::int64_t Ms : Case.TimesMs) {
            Taken.push_back(Signals.Take(Ms));
        }
        EXPECT_EQ(Taken, Case.Taken) << Case.Name;
    }
}

// The run stops after the entry in progress, as after one Ctrl+C: every file listed is logged, and
// the log has its finish line.
TEST(TStopSignals, OneStopSentTwiceStopsTheRunAsOneDoes) {
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";
    // Far more output than a pipe holds, so the run is still going when the signals come.
    constexpr int Count = 20'000;
    TPakBuilder Builder("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "x");
    }
    WriteFile(PakPath, Builder.Build());

    const TResult Result = RunCli({PakPath, OutDir}, TAfterFirstLine::InterruptTwice);

    EXPECT_EQ(Result.Status, 130) << Result.Err;
    EXPECT_NE(Result.Err.find("quorvin-unpack: stopped after "), std::string::npos) << Result.Err;
    const std::string Log = ReadFile(LogPath(OutDir));
    EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
    const auto Listed = std::count(Result.Out.begin(), Result.Out.end(), '\n');
    EXPECT_EQ(std::count(Log.begin(), Log.end(), '\n'), Listed + 2);
    EXPECT_LT(Listed, Count);
}

} // namespace
} // namespace quorvin::test
