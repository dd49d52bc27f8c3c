// quorvin-pack looks at the folder's Extract.log before it packs: a folder unpacked from another
// archive (an earlier version of the original, say) would put back every entry of that version
// that differs, unseen. The log's last run is what counts; a folder with no log is packed as it is.

#include "archive/ExtractLog.h"
#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"

#include <filesystem>

namespace quorvin::test {
namespace {

class ProvenanceTest : public TPackFixture {
protected:
    // The version the folder is unpacked from; Original is a later one.
    const std::string Earlier = Temp / "earlier.pak";
    const std::string Log = Folder + PathDelim + kLogName;

    static std::string Version(int Second, bool Third = true) {
        TPakBuilder Builder("SND");
        Builder.Entry(0x20, Pattern(300, 1)).Entry(0x21, Pattern(Second, 2));
        if (Third) {
            Builder.Entry(0x20, Pattern(100, 3));
        }
        return Builder.Build();
    }
};

TEST_F(ProvenanceTest, AFolderOfAnotherArchiveIsRefusedNamingTheFirstEntryThatDiffers) {
    const struct {
        const char* Name;
        std::string Unpacked;  // the archive the folder comes from
        std::string Packed;    // ORIGINAL
        std::string Added;     // a line added to the log's last run
        std::string LogLine;   // the first line that differs, "" for none
        std::string TableLine; // what ORIGINAL holds there, "" for no record
        // With --any-folder the plan alone decides: a file of an entry the original lacks is a
        // refusal of its own (2), an entry of the earlier version goes back in unseen (0).
        int AnyFolderStatus;
    } Cases[] = {
        {"the same archive", Version(200), Version(200), "", "", "", 0},
        {"an entry of another size", Version(200), Version(250), "",
         "1.mp3 [0000010C]: 00000250, 000000C8", "1.mp3 [0000010C]: 00000250, 000000FA", 0},
        {"a table of another length", Version(200), Version(200, false), "",
         "0.wav [00000100]: 00000124, 0000012C", "0.wav [00000100]: 00000118, 0000012C", 2},
        {"a record the original lacks", Version(200), Version(200),
         "7.wav [00000148]: 00000300, 00000010\r\n", "7.wav [00000148]: 00000300, 00000010", "", 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::filesystem::remove_all(FsPath(Folder));
        WriteFile(Earlier, Case.Unpacked);
        WriteFile(Original, Case.Packed);
        Unpack(Earlier, Folder);
        WriteFile(Log, ReadFile(Log) + Case.Added);
        WriteFile(Folder + "/0.wav", Pattern(50, 9));
        for (const bool AnyFolder : {false, true}) {
            std::filesystem::remove(FsPath(NewPak));
            std::vector<std::string> Args = {Original, Folder, NewPak};
            if (AnyFolder) {
                Args.insert(Args.begin(), "--any-folder");
            }
            const TResult Result = RunCli(Args);
            if (Case.LogLine.empty() || AnyFolder) {
                EXPECT_EQ(Result.Status, Case.AnyFolderStatus) << Result.Err;
                EXPECT_EQ(std::filesystem::exists(FsPath(NewPak)), Case.AnyFolderStatus == 0);
                EXPECT_EQ(Result.Err.find("--any-folder"), std::string::npos) << Result.Err;
                continue;
            }
            const std::string Where =
                Case.TableLine.empty()
                    ? ", a record " + Original + " does not have"
                    : ", where " + Original + " holds \"" + Case.TableLine + "\"";
            EXPECT_EQ(Result.Status, 2);
            EXPECT_EQ(Result.Err, "quorvin-pack: " + Log +
                                      " was unpacked from another archive than " + Original +
                                      ": its log has \"" + Case.LogLine + "\"" + Where +
                                      " (--any-folder packs it all the same)\n"
                                      "quorvin-pack: " +
                                      NewPak + " was not written: 1 refusal above\n");
            EXPECT_FALSE(std::filesystem::exists(FsPath(NewPak)));
        }
    }
}

// Only the last run says where the files came from; lines that are no entry lines, and a folder
// with no log at all, say nothing.
TEST_F(ProvenanceTest, OnlyTheLastRunOfTheLogCounts) {
    WriteFile(Earlier, Version(200));
    WriteFile(Original, Version(250));
    const struct {
        const char* Name;
        std::function<void()> Make;
        int Status;
    } Cases[] = {
        {"unpacked from the earlier, then from the original",
         [&] {
             Unpack(Earlier, Folder);
             Unpack(Original, Folder);
         },
         0},
        {"unpacked from the original, then from the earlier",
         [&] {
             Unpack(Original, Folder);
             Unpack(Earlier, Folder);
         },
         2},
        {"a note of the user's among the lines",
         [&] {
             Unpack(Original, Folder);
             WriteFile(Log, ReadFile(Log) + "my edits: 0.wav louder\r\n");
         },
         0},
        {"no log: files copied in by hand",
         [&] {
             Unpack(Earlier, Folder);
             std::filesystem::remove(FsPath(Log));
         },
         0},
        {"a last run that wrote no entry",
         [&] {
             Unpack(Earlier, Folder);
             WriteFile(Log, ReadFile(Log) + "=== Start ===\r\n=== Finish ===\r\n");
         },
         0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::filesystem::remove_all(FsPath(Folder));
        Case.Make();
        const TResult Result = RunCli({"-n", Original, Folder, NewPak});
        EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    }
}

} // namespace
} // namespace quorvin::test
