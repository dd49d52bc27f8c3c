// A pack that fails or is stopped leaves no new archive, and a file it was to replace stays as it
// was; the error names the path and the cause.

#include "tests/pack/PackFixture.h"
#include "tests/support/Faults.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace quorvin::test {
namespace {

struct TFailureCase {
    const char* Name;
    // What goes wrong once the plan is made; Temp is the test's folder.
    std::function<void(const std::string& Temp)> Break;
    std::vector<sys::TFault> Faults;
    // The error's text, "%" standing for the test's folder and "|" for a separator.
    std::string Error;
};

std::vector<TFailureCase> FailureCases() {
    const auto Nothing = [](const std::string&) {};
    return {
        {"disk_full",
         Nothing,
         {{sys::TCall::Write, ENOSPC, "new.pak"}, {sys::TCall::CopyFileRange, ENOSPC, "new.pak"}},
         "cannot write \"%|new.pak\": Disk full"},
        // The new archive is flushed to its disk before it has its name.
        {"flush_failed",
         Nothing,
         {{sys::TCall::Sync, EIO, "new.pak"}},
         "cannot write \"%|new.pak\": " + ReasonText(EIO)},
        {"original_unreadable",
         Nothing,
         // The system declines to copy (a fault of the target's): the bytes go through a buffer.
         {{sys::TCall::CopyFileRange, EIO, "new.pak"}, {sys::TCall::PRead, EIO, "original.pak"}},
         "cannot read \"%|original.pak\": " + ReasonText(EIO)},
        {"file_gone",
         [](const std::string& Temp) { std::filesystem::remove(FsPath(Temp + "/files/0.wav")); },
         {},
         "cannot open \"%|files|0.wav\": " + ReasonText(ENOENT)},
        {"file_changed",
         [](const std::string& Temp) { WriteFile(Temp + "/files/0.wav", "longer than planned"); },
         {},
         "cannot read \"%|files|0.wav\": It changed while the archive was written"},
    };
}

class PackFailureTest : public TPackFixture,
                        public ::testing::WithParamInterface<std::tuple<TFailureCase, bool>> {};

TEST_P(PackFailureTest, NoNewArchiveIsLeft) {
    const auto& [Case, NewExisted] = GetParam();
    WriteFile(
        Original,
        TPakBuilder("SND").Entry(0x20, Pattern(3000, 1)).Entry(0x21, Pattern(4000, 2)).Build());
    Unpack(Original, Folder);
    WriteFile(Folder + "/0.wav", Pattern(5000, 3)); // appended
    WriteFile(Folder + "/1.mp3", Pattern(100, 4));  // in place
    if (NewExisted) {
        WriteFile(NewPak, "an earlier archive");
    }
    const std::vector<std::string> Before = ListDir(Temp.Path());

    const TPackPlan Plan = Pack(false);
    ASSERT_EQ(Plan.Replacements.size(), 2u);
    Case.Break(Temp.Path());
    std::string Error = "(no error)";
    {
        // Faults match the files opened while they are armed.
        const TFaultGuard Guard(Case.Faults);
        try {
            TFileStream Stream(Original, TFileSharing::Readers);
            WritePack(Stream, Original, Plan, NewPak);
        } catch (const TError& Failure) {
            Error = Failure.ConsoleText();
        }
    }
    std::string Expected = Case.Error;
    Expected.replace(Expected.find('%'), 1, Temp.Path());
    std::replace(Expected.begin(), Expected.end(), '|', PathDelim);
    EXPECT_EQ(Error, Expected);
    EXPECT_EQ(ListDir(Temp.Path()), Before);
    if (NewExisted) {
        EXPECT_EQ(ReadFile(NewPak), "an earlier archive");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, PackFailureTest,
                         ::testing::Combine(::testing::ValuesIn(FailureCases()), ::testing::Bool()),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) ? "_over_a_file" : "");
                         });

using PackTest = TPackFixture;

TEST_F(PackTest, AStopDuringTheWriteLeavesNoNewArchive) {
    WriteFile(Original, TPakBuilder("SND").Filled(0x20, 40 << 20).Build());
    Unpack(Original, Folder);
    WriteFile(Folder + "/0.wav", "short");
    std::vector<std::int64_t> Shown;
    struct TStop {};
    EXPECT_THROW(Pack(true,
                      [&](std::int64_t Done, std::int64_t) {
                          Shown.push_back(Done);
                          if (Done > (20 << 20)) {
                              throw TStop();
                          }
                      }),
                 TStop);
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(ListDir(Temp.Path()), (std::vector<std::string>{"files", "original.pak"}));
}

// The writing copies the original forward only, between the bytes that change: a plan in which
// two of them overlap is refused, never written wrong.
TEST_F(PackTest, APlanWhosePatchesOverlapIsNotWritten) {
    WriteFile(Original,
              TPakBuilder("SND").Entry(0x20, Pattern(300, 1)).Entry(0x21, Pattern(400, 2)).Build());
    Unpack(Original, Folder);
    WriteFile(Folder + "/1.mp3", Pattern(100, 3));
    TPackPlan Plan = Pack(false);
    ASSERT_EQ(Plan.Replacements.size(), 1u);
    ASSERT_EQ(Plan.Replacements[0].Placement, TPlacement::InPlace);
    // Entry 0's record says its bytes go where entry 1's do.
    TReplacement Other = Plan.Replacements[0];
    Other.Index = 0;
    Other.RecordOffset = kTableOffset;
    Plan.Replacements.insert(Plan.Replacements.begin(), Other);
    TFileStream Stream(Original, TFileSharing::Readers);
    EXPECT_THROW(WritePack(Stream, Original, Plan, NewPak), std::logic_error);
    EXPECT_EQ(ListDir(Temp.Path()), (std::vector<std::string>{"files", "original.pak"}));
}

} // namespace
} // namespace quorvin::test
