// A file of the folder goes into the new archive only as the plan read it. Another file put in its
// place, or the same one written again, between the plan and the write is refused, even at the
// size and (for another file) the time of last write the plan saw; a file only read, or renamed
// away and back, goes in.

#include "tests/pack/PackFixture.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <tuple>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

// Another file of the same size and the same time of last write, renamed over Path.
void SwapForLookalike(const std::string& Path) {
    const std::string Other = Path + ".other";
    std::string Bytes = ReadFile(Path);
    std::reverse(Bytes.begin(), Bytes.end());
    WriteFile(Other, Bytes);
    fs::last_write_time(FsPath(Other), fs::last_write_time(FsPath(Path)));
    fs::rename(FsPath(Other), FsPath(Path));
}

// Other bytes of the same size written over the file itself.
void Rewrite(const std::string& Path) {
    std::string Bytes = ReadFile(Path);
    std::reverse(Bytes.begin(), Bytes.end());
    WriteFile(Path, Bytes);
}

void RenameAwayAndBack(const std::string& Path) {
    fs::rename(FsPath(Path), FsPath(Path + ".away"));
    fs::rename(FsPath(Path + ".away"), FsPath(Path));
}

void ReadAgain(const std::string& Path) {
    ASSERT_FALSE(ReadFile(Path).empty());
}

struct TChangeCase {
    const char* Name;
    // The file of the folder that Disturb meets between the plan and the write: 0.wav is
    // appended, 1.mp3 goes in place.
    const char* File;
    std::function<void(const std::string& Path)> Disturb;
    // What of the file's stamp Disturb changes; its size it keeps.
    bool NewId;
    bool NewTime;
};

void PrintTo(const TChangeCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

const TChangeCase kChangeCases[] = {
    {"appended_file_swapped", "0.wav", SwapForLookalike, true, false},
    {"in_place_file_swapped", "1.mp3", SwapForLookalike, true, false},
    {"rewritten_in_place", "1.mp3", Rewrite, false, true},
    {"renamed_away_and_back", "0.wav", RenameAwayAndBack, false, false},
    {"read_again", "1.mp3", ReadAgain, false, false},
};

class PackChangedFileTest : public TPackFixture,
                            public ::testing::WithParamInterface<std::tuple<TChangeCase, bool>> {};

TEST_P(PackChangedFileTest, IsRefusedNamingItUnlessItIsTheFileThePlanRead) {
    const auto& [Case, NewExisted] = GetParam();
    WriteFile(
        Original,
        TPakBuilder("SND").Entry(0x20, Pattern(3000, 1)).Entry(0x21, Pattern(4000, 2)).Build());
    Unpack(Original, Folder);
    WriteFile(Folder + "/0.wav", Pattern(5000, 3));
    WriteFile(Folder + "/1.mp3", Pattern(100, 4));
    // Last written an hour ago, so that a write after the plan moves the time whatever the step
    // of the system's clock.
    const auto HourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* Name : {"0.wav", "1.mp3"}) {
        fs::last_write_time(FsPath(Folder + "/" + Name), HourAgo);
    }
    const std::string Path = Folder + PathDelim + Case.File;

    const TPackPlan Plan = Pack(false);
    ASSERT_EQ(Plan.Replacements.size(), 2u);
    const auto Planned = std::find_if(Plan.Replacements.begin(), Plan.Replacements.end(),
                                      [&](const TReplacement& R) { return R.Path == Path; });
    ASSERT_NE(Planned, Plan.Replacements.end());
    // The archive the plan makes when nothing changes, and the one found in NEW's place.
    const std::string Reference = Temp / "reference.pak";
    {
        TFileStream Stream(Original, TFileSharing::Readers);
        WritePack(Stream, Original, Plan, Reference);
    }
    if (NewExisted) {
        WriteFile(NewPak, "an earlier archive");
    }
    const std::vector<std::string> Before = ListDir(Temp.Path());

    Case.Disturb(Path);
    {
        const TFileStream Now(Path, TFileSharing::Readers);
        ASSERT_EQ(Now.Stamp().Size, Planned->Stamp.Size);
        ASSERT_EQ(Now.Stamp().Id != Planned->Stamp.Id, Case.NewId);
        ASSERT_EQ(Now.Stamp().WrittenNs != Planned->Stamp.WrittenNs, Case.NewTime);
    }
    std::string Error = "(no error)";
    try {
        TFileStream Stream(Original, TFileSharing::Readers);
        WritePack(Stream, Original, Plan, NewPak);
    } catch (const TError& Failure) {
        Error = Failure.ConsoleText();
    }

    if (Case.NewId || Case.NewTime) {
        EXPECT_EQ(Error, "cannot read \"" + Path + "\": It changed while the archive was written");
        EXPECT_EQ(ListDir(Temp.Path()), Before);
        if (NewExisted) {
            EXPECT_TRUE(ReadFile(NewPak) == "an earlier archive") << "NEW was written over";
        }
    } else {
        EXPECT_EQ(Error, "(no error)");
        EXPECT_TRUE(ReadFile(NewPak) == ReadFile(Reference)) << "NEW differs from the reference";
        std::map<std::string, std::string> Expected = ReadFolder(Folder);
        Expected.erase("Extract.log");
        EXPECT_EQ(Unpacked(NewPak), Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(BetweenPlanAndWrite, PackChangedFileTest,
                         ::testing::Combine(::testing::ValuesIn(kChangeCases), ::testing::Bool()),
                         [](const auto& Info) {
                             return std::string(std::get<0>(Info.param).Name) +
                                    (std::get<1>(Info.param) ? "_over_a_file" : "");
                         });

} // namespace
} // namespace quorvin::test
