// quorvin-unpack as its users run it: a child process with its own standard streams.

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "runtime/TFileStream.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserFiles.h"
#include "tools/PakBuilder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

class TCli : public ::testing::Test {
protected:
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";
};

TEST_F(TCli, UnpacksAndListsEveryFile) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "wave").Empty().Entry(0x21, "mp3").Build());
    const TResult Result = RunCli({PakPath, OutDir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, OutDir + PathDelim + "0.wav\n" + OutDir + PathDelim + "2.mp3\n");
    EXPECT_EQ(Result.Err, ""); // no progress bar when standard error is no terminal
    EXPECT_EQ(ReadFile(OutDir + "/0.wav"), "wave");
    EXPECT_EQ(ReadFile(OutDir + "/2.mp3"), "mp3");
    EXPECT_EQ(ReadFile(LogPath(OutDir)), "=== Start ===\r\n"
                                         "0.wav [00000100]: 00000124, 00000004\r\n"
                                         "2.mp3 [00000118]: 00000128, 00000003\r\n"
                                         "=== Finish ===\r\n");
}

// The current folder of the test, and of the programs it starts, for as long as it lives.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::string& Folder) { fs::current_path(FsPath(Folder)); }
    ~TCurrentFolder() { fs::current_path(FSaved); }
    TCurrentFolder(const TCurrentFolder&) = delete;
    TCurrentFolder& operator=(const TCurrentFolder&) = delete;

private:
    fs::path FSaved = fs::current_path();
};

// Without a folder, a new one named after the archive takes the files, in the current folder;
// the paths are printed as they were given. Quiet, nothing is printed at all.
TEST_F(TCli, UnpacksIntoAFolderNamedAfterTheArchiveWhenGivenNone) {
    fs::create_directory(FsPath(Temp / "games"));
    WriteFile(Temp / "games" + PathDelim + "sound.pak",
              TPakBuilder("SND").Entry(0x20, "w").Build());
    const TCurrentFolder Here(Temp.Path());
    const std::string Archive = std::string("games") + PathDelim + "sound.pak";
    const TResult Result = RunCli({Archive});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, std::string("sound") + PathDelim + "0.wav\n");
    EXPECT_EQ(ReadFile(Temp / "sound" + PathDelim + "0.wav"), "w");
    EXPECT_TRUE(FileExists(LogPath(Temp / "sound")));

    const TResult Quiet = RunCli({"-q", Archive});
    EXPECT_EQ(Quiet.Status, 0) << Quiet.Err;
    EXPECT_EQ(Quiet.Out + Quiet.Err, "");
    // A refused archive makes no folder.
    EXPECT_EQ(RunCli({"nothing.pak"}).Status, 1);
    EXPECT_FALSE(fs::exists(FsPath(Temp / "nothing")));
}

// Names travel as UTF-8 (as UTF-16 through the Windows API, whatever the code page).
TEST_F(TCli, TakesAndPrintsNamesBeyondAscii) {
    const std::string Archive = Temp / "звук.pak";
    const std::string Dir = Temp / "выход ♪";
    WriteFile(Archive, TPakBuilder("SND").Entry(0x21, "mp3").Build());
    const TResult Result = RunCli({Archive, Dir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, Dir + PathDelim + "0.mp3\n");
    EXPECT_EQ(ReadFile(Dir + PathDelim + "0.mp3"), "mp3");
    const TResult Missing = RunCli({Archive + "x", Dir});
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Err, "quorvin-unpack: " + Archive + "x: no such file\n");
    if (CanRunIn(TLanguage::Russian)) {
        const TResult InRussian = RunCli({Archive + "x", Dir}, TLanguage::Russian);
        EXPECT_EQ(InRussian.Err, "quorvin-unpack: Файл указан неверно [" + Archive + "x]\n");
    }
}

TEST_F(TCli, ExitStatusTellsHowTheRunEnded) {
    WriteFile(PakPath, TPakBuilder("SND").Build());
    WriteFile(Temp / "texture.pak", TPakBuilder("XYZ").Build());
    WriteFile(Temp / "negative.pak", TPakBuilder("MDL").Count(-1).Build());
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string ErrStart;
    } Cases[] = {
        {{PakPath, OutDir}, 0, ""},
        {{"--", PakPath, Temp / "dashes"}, 0, ""},
        {{Temp / "none.pak", OutDir},
         1,
         "quorvin-unpack: " + (Temp / "none.pak") + ": no such file\n"},
        {{Temp / "texture.pak", OutDir},
         1,
         "quorvin-unpack: " + (Temp / "texture.pak") + ": not a sound, texture or model archive\n"},
        {{PakPath, ""},
         2,
         "quorvin-unpack: cannot create folder \"\": No such file or directory\n"},
        {{Temp / "negative.pak", OutDir},
         2,
         "quorvin-unpack: the archive's entry count is negative (-1)\n"},
        {{}, 2, "quorvin-unpack: an archive is needed\nUsage:"},
        {{PakPath, OutDir, "x"},
         2,
         "quorvin-unpack: not an entry index, range or name: \"x\" (give 7, 7-9, 7- or "
         "07.wav)\nUsage:"},
        {{"--frobnicate", PakPath, OutDir}, 2, "quorvin-unpack: unknown option --frobnicate\n"},
    };
    for (const auto& Case : Cases) {
        const TResult Result = RunCli(Case.Args);
        EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
        EXPECT_TRUE(Result.Err.starts_with(Case.ErrStart)) << Result.Err;
        EXPECT_EQ(Case.ErrStart.empty(), Result.Err.empty()) << Result.Err;
    }
}

TEST_F(TCli, WarnsOfEveryDamagedEntryAndOfACutTableAndExitsWithThree) {
    // Three records of a table of five: the archive ends inside the fourth.
    std::string Bytes = TPakBuilder("SND")
                            .Record(0x20, 256, 0x7FFFFFFF) // runs past the end
                            .Record(0x21, 300, -1)         // the format's "no data": no warning
                            .Record(0x20, 50, 4)           // whole
                            .Record(0x20, -5, 4)           // top bit set
                            .Record(0x20, 1000, 4)         // past the end
                            .Build();
    Bytes.resize(256 + 3 * 12 + 5);
    WriteFile(PakPath, Bytes);
    const TResult Result = RunCli({PakPath, OutDir});
    EXPECT_EQ(Result.Status, 3);
    EXPECT_EQ(Result.Out, OutDir + PathDelim + "0.wav\n" + OutDir + PathDelim + "1.mp3\n" + OutDir +
                              PathDelim + "2.wav\n");
    EXPECT_EQ(
        Result.Err,
        "quorvin-unpack: warning: 0.wav holds 41 of 2147483647 bytes: the archive ends first\n"
        "quorvin-unpack: warning: the table ends after record 3 of 5: the archive is cut "
        "short\n");
    EXPECT_EQ(ReadFile(OutDir + "/0.wav"), Bytes.substr(256));
    // Quiet, the warnings are all that is left.
    const TResult Quiet = RunCli({"--quiet", PakPath, OutDir});
    EXPECT_EQ(Quiet.Status, 3);
    EXPECT_EQ(Quiet.Out, "");
    EXPECT_EQ(Quiet.Err, Result.Err);
    // The log keeps its form: damage is for the user, not for the log.
    const std::string RunLog = "=== Start ===\r\n"
                               "0.wav [00000100]: 00000100, 7FFFFFFF\r\n"
                               "1.mp3 [0000010C]: 0000012C, FFFFFFFF\r\n"
                               "2.wav [00000118]: 00000032, 00000004\r\n"
                               "=== Finish ===\r\n";
    EXPECT_EQ(ReadFile(LogPath(OutDir)), RunLog + RunLog);

    WriteFile(PakPath, TPakBuilder("SND").Record(0x20, -5, 4).Record(0x21, 1000, 2).Build());
    const TResult Offsets = RunCli({PakPath, OutDir});
    EXPECT_EQ(Offsets.Status, 3);
    EXPECT_EQ(Offsets.Err,
              "quorvin-unpack: warning: 0.wav is empty: its data offset -5 lies outside the "
              "archive\n"
              "quorvin-unpack: warning: 1.mp3 is empty: its data offset 1000 lies outside the "
              "archive\n");
    EXPECT_EQ(ReadFile(OutDir + "/0.wav"), "");
}

TEST_F(TCli, TouchesNoFileOfTheUsersAndRemovesWhatKilledRunsLeft) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "one").Build());
    fs::create_directories(FsPath(OutDir));
    TUserFiles::ExpectAround(OutDir, "0.wav",
                             {
                                 {"a run refused", {Temp / "missing.pak", OutDir}, 1, false},
                                 {"a run", {PakPath, OutDir}, 0, true},
                             });
    EXPECT_EQ(ReadFile(OutDir + PathDelim + "0.wav"), "one");
}

TEST_F(TCli, PrintsOnlyTheFilesItCompleted) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "one").Entry(0x20, "two").Build());
    fs::create_directories(FsPath(OutDir + "/1.wav")); // a folder where the second file goes
    const TResult Result = RunCli({PakPath, OutDir});
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, OutDir + PathDelim + "0.wav\n");
    EXPECT_EQ(Result.Err, "quorvin-unpack: cannot create \"" + OutDir + PathDelim +
                              "1.wav\": Is a directory\n");
}

// Read through the run-time layer, which hands Windows paths of any length.
std::string ReadLong(const std::string& Path) {
    TFileStream Stream(Path);
    std::string Bytes(static_cast<std::size_t>(Stream.Size()), '\0');
    Stream.Read(Bytes.data(), Stream.Size());
    return Bytes;
}

// Beyond the 260 characters that Windows otherwise allows a path; twice, the second run replacing
// the files of the first.
TEST_F(TCli, WritesIntoAFolderDeeperThan260Characters) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "wave").Entry(0x21, "mp3").Build());
    std::string Deep = OutDir;
    for (int Level = 0; Deep.size() < 300; ++Level) {
        Deep += PathDelim + std::string(40, static_cast<char>('a' + Level));
    }
    for (int Pass = 0; Pass < 2; ++Pass) {
        SCOPED_TRACE(Pass);
        const TResult Result = RunCli({PakPath, Deep});
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Out, Deep + PathDelim + "0.wav\n" + Deep + PathDelim + "1.mp3\n");
        EXPECT_EQ(ReadLong(Deep + PathDelim + "0.wav"), "wave");
        EXPECT_EQ(ReadLong(Deep + PathDelim + "1.mp3"), "mp3");
        std::vector<std::string> Names;
        for (const TFolderItem& Item : ListFolder(Deep)) {
            Names.push_back(Item.Name);
        }
        EXPECT_EQ(Names, (std::vector<std::string>{"0.wav", "1.mp3", "Extract.log"}));
        EXPECT_EQ(ReadLong(LogPath(Deep)).substr(0, 15), "=== Start ===\r\n");
    }
}

TEST_F(TCli, NamesTheFolderThatCannotBeMade) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "one").Build());
    WriteFile(Temp / "a", "a file, not a folder");
    const std::string Dir = Temp / "a" + PathDelim + "b";
    const TResult Result = RunCli({PakPath, Dir + PathDelim + "c"});
    EXPECT_EQ(Result.Status, 2);
    EXPECT_EQ(Result.Out, "");
#ifdef _WIN32
    const std::string Reason = "No such file or directory";
#else
    const std::string Reason = "Not a directory";
#endif
    EXPECT_EQ(Result.Err, "quorvin-unpack: cannot create folder \"" + Dir + "\": " + Reason + "\n");
}

TEST_F(TCli, AnswersHelpAndVersion) {
    const TResult Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, 0);
    EXPECT_TRUE(Help.Out.starts_with(
        "Usage: quorvin-unpack [-kq] [--sync] [--cut-headers | --convert] [--] ARCHIVE\n"));
    for (const char* Option :
         {"--list", "--tsv", "--test", "--cut-headers", "--convert", "--keep-old-files", "--sync",
          "--quiet", "--verbose", "--help", "--version"}) {
        EXPECT_NE(Help.Out.find(Option), std::string::npos) << Option;
    }
    EXPECT_NE(Help.Out.find("3 unpacked but the archive is damaged"), std::string::npos);
    const TResult Version = RunCli({"--version"});
    EXPECT_EQ(Version.Status, 0);
    EXPECT_EQ(Version.Out, "quorvin-unpack " QUORVIN_VERSION_FOR_TEST "\n");
}

TEST_F(TCli, AnInterruptStopsAfterTheEntryInProgress) {
    // Far more output than a pipe holds, so the run is still going when the signal comes.
    constexpr int Count = 20'000;
    TPakBuilder Builder("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "x");
    }
    WriteFile(PakPath, Builder.Build());

    const TResult Result = RunCli({PakPath, OutDir}, TAfterFirstLine::Interrupt);

    EXPECT_EQ(Result.Status, 130) << Result.Err;
    const auto Files = ListDir(OutDir);
    ASSERT_GT(Files.size(), 1u);
    EXPECT_LT(Files.size(), static_cast<std::size_t>(Count));
    // Every file listed was written and logged, and the log is closed by its finish line.
    const std::string Log = ReadFile(LogPath(OutDir));
    const auto Listed =
        static_cast<std::size_t>(std::count(Result.Out.begin(), Result.Out.end(), '\n'));
    EXPECT_EQ(Listed, Files.size() - 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(Log.begin(), Log.end(), '\n')), Listed + 2);
    EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
}

// `quorvin-unpack a.pak out | head -1`: the list is the lesser part of the job. The run goes on to
// its end without it, and its status is its own.
TEST_F(TCli, AListNobodyReadsAnyMoreDoesNotCutTheRunShort) {
    constexpr int Count = 5'000; // far more output than a pipe holds
    const struct {
        const char* Name;
        bool Damaged; // the last entry runs past the archive's end
        int Status;
    } Cases[] = {{"whole archive", false, 0}, {"damaged archive", true, 3}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(OutDir);
        TPakBuilder Builder("SND");
        for (int i = 0; i < Count; ++i) {
            Builder.Entry(0x20, "x");
        }
        std::string Bytes = Builder.Build();
        if (Case.Damaged) {
            Bytes.resize(Bytes.size() - 1);
        }
        WriteFile(PakPath, Bytes);

        // Its reader gone after the first line, as with `| head -1`, or none at all (`>&-`).
        for (const bool Closed : {false, true}) {
            SCOPED_TRACE(Closed ? "no standard output" : "reader gone");
            fs::remove_all(OutDir);
            const TResult Result = Closed ? RunCliWithoutOutput({PakPath, OutDir})
                                          : RunCli({PakPath, OutDir}, TAfterFirstLine::CloseOutput);

            EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
            EXPECT_LT(std::count(Result.Out.begin(), Result.Out.end(), '\n'), Count);
            EXPECT_EQ(ListDir(OutDir).size(), static_cast<std::size_t>(Count) + 1);
            const std::string Log = ReadFile(LogPath(OutDir));
            EXPECT_EQ(std::count(Log.begin(), Log.end(), '\n'), Count + 2);
            EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
            EXPECT_EQ(Result.Err.find("cannot write"), std::string::npos) << Result.Err;
            // No path went into a file of the run's in place of the output that was not there.
            EXPECT_EQ(ReadFile(OutDir + PathDelim + "0000.wav"), "x");
        }
    }
}

} // namespace
} // namespace quorvin::test
