// An archive that another program cuts short while a run reads it: a lock asked for by the run
// binds only those who ask for one too. Every entry that did not arrive whole is damage, whichever
// way its bytes were being copied, and never a file reported whole.

#include "runtime/NumberText.h"
#include "runtime/Sys.h"
#include "tests/archive/RunFixture.h"
#include "tests/support/Faults.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;
using TShrinkingArchive = TRunFixture;

TEST_F(TShrinkingArchive, WhatDidNotArriveIsDamageNotAWholeFile) {
    // A large entry spans several pieces of a copy, so that the cut can fall between two of them;
    // a small one lies within the bytes the table walk read ahead.
    const std::string Large(5 * (std::size_t{1} << 20) + 7, 'L');
    const std::string Small(1000, 'S');
    const std::int64_t SecondAt = 256 + 3 * 12 + 5;
    const struct {
        const char* Name;
        const std::string& Second;
        bool Buffered;      // the system declines to copy file to file
        std::int64_t CutTo; // the archive's size once cut, while entry 1 is shown
    } Cases[] = {
        {"cut inside the large entry, copied by the system", Large, false, SecondAt + 3'000'000},
        {"cut inside the large entry, copied through the buffer", Large, true,
         SecondAt + 3'000'000},
        {"cut before the large entry, copied by the system", Large, false, SecondAt},
        {"cut before the large entry, copied through the buffer", Large, true, SecondAt},
        {"cut inside the small entry, copied by the system", Small, false, SecondAt + 500},
        {"cut inside the small entry, copied through the buffer", Small, true, SecondAt + 500},
        {"cut before the small entry, copied by the system", Small, false, SecondAt},
        {"cut before the small entry, copied through the buffer", Small, true, SecondAt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(OutDir);
        WriteFile(PakPath, TPakBuilder("SND")
                               .Entry(0x20, "first")
                               .Entry(0x20, Case.Second)
                               .Entry(0x21, "last")
                               .Build());
        Host.Written.clear();
        Host.WhileShown = [&](std::int32_t Index) {
            if (Index == 1) {
                fs::resize_file(PakPath, static_cast<std::uintmax_t>(Case.CutTo));
            }
        };
        {
            const TFaultGuard Guard(
                Case.Buffered ? std::vector<sys::TFault>{{sys::TCall::CopyFileRange, EXDEV}}
                              : std::vector<sys::TFault>{});
            ASSERT_EQ(Run(), "");
        }

        // What arrived of entry 1 is exactly what the archive still held of it, whichever way it
        // was copied: nothing the archive held before the cut is served from memory.
        EXPECT_EQ(Out("0.wav"), "first");
        ASSERT_EQ(Host.Written.size(), 3u);
        const std::int64_t Held = Case.CutTo - SecondAt;
        EXPECT_EQ(Host.Written[1].Extent.Stored, Held);
        EXPECT_TRUE(Out("1.wav") == Case.Second.substr(0, static_cast<std::size_t>(Held)));
        EXPECT_EQ(Out("2.mp3"), "");
        EXPECT_EQ(Host.Written[0].Extent.State, TEntryState::Ok);
        for (const std::size_t i : {1, 2}) {
            EXPECT_EQ(Host.Written[i].Extent.State, TEntryState::Cut) << i;
        }
        EXPECT_EQ(Host.Written[2].Extent.Stored, 0);
        EXPECT_EQ(Host.Damage().IncompleteFiles, 2);
        // The log still has every entry, with its record's own fields, and its finish line.
        const auto Size = static_cast<std::uint32_t>(Case.Second.size());
        EXPECT_EQ(Log(), LogLines({"=== Start ===", "0.wav [00000100]: 00000124, 00000005",
                                   "1.wav [0000010C]: 00000129, " + IntToHex(Size, 8),
                                   "2.mp3 [00000118]: " + IntToHex(0x129 + Size, 8) + ", 00000004",
                                   "=== Finish ==="}));
    }
}

} // namespace
} // namespace quorvin::test
