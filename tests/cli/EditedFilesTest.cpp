// quorvin-unpack over a folder unpacked before, where files were edited since: they are replaced as
// always, and named on standard error (counted with -q), so that the user knows what -k would
// have kept.

#include "archive/ExtractLog.h"
#include "runtime/FileSystem.h"
#include "tests/cli/RunCli.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

// Unpacks an archive, changes some of the output files, and unpacks again over the same folder to
// compare what is reported and what the files then hold. The time of last write of the log from
// the previous run is the reference: each edit is placed before or after it by a chosen offset, so
// no test has to wait for the clock. A first run must therefore come before any edit, to create
// both the files and the log.
class TEditedFiles : public ::testing::Test {
protected:
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";

    std::string Path(const std::string& Name) const { return OutDir + PathDelim + Name; }

    // The file Name of the folder, given Bytes and a time of last write Offset from the log's.
    void Edit(const std::string& Name, const std::string& Bytes,
              fs::file_time_type::duration Offset) {
        // The write comes first because it stamps the file with the current time, which the next
        // statement replaces. The log must exist by then: last_write_time throws for a missing
        // file.
        WriteFile(Path(Name), Bytes);
        fs::last_write_time(FsPath(Path(Name)),
                            fs::last_write_time(FsPath(LogPath(OutDir))) + Offset);
    }
};

TEST_F(TEditedFiles, FilesWrittenSinceTheLogAreNamedAsTheyAreReplaced) {
    using namespace std::chrono_literals;
    WriteFile(PakPath, TPakBuilder("SND")
                           .Entry(0x20, "zero")
                           .Entry(0x21, "one")
                           .Entry(0x20, "two")
                           .Entry(0x21, "three")
                           .Build());
    const std::string Replaced =
        ": replaced, though edited since the last unpacking (-k keeps such files)\n";
    // The same three edits meet different options. Only 0.wav and 2.wav are later than the log,
    // hence two names or a count of 2. With -k all four existing files are passed over, edited or
    // not, and 0.wav keeps its edited text.
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        bool LogRemoved;
        std::string Err;
        std::string Zero; // what 0.wav holds after the run
    } Cases[] = {
        {"each named",
         {},
         false,
         "quorvin-unpack: " + Path("0.wav") + Replaced + "quorvin-unpack: " + Path("2.wav") +
             Replaced,
         "zero"},
        {"counted when quiet",
         {"-q"},
         false,
         "quorvin-unpack: 2 files replaced, though edited since the last unpacking (-k keeps such "
         "files)\n",
         "zero"},
        {"kept with -k",
         {"-k"},
         false,
         "quorvin-unpack: " + Path("0.wav") + ": passed over: it exists\nquorvin-unpack: " +
             Path("1.mp3") + ": passed over: it exists\nquorvin-unpack: " + Path("2.wav") +
             ": passed over: it exists\nquorvin-unpack: " + Path("3.mp3") +
             ": passed over: it exists\n",
         "edited zero"},
        {"no log to compare with", {}, true, "", "zero"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Clearing the folder keeps one case's files and log from influencing the next; the run
        // after it makes a fresh log to date the edits from.
        fs::remove_all(FsPath(OutDir));
        ASSERT_EQ(RunCli({PakPath, OutDir}).Status, 0);
        // Two files edited after the run; one written again before its end, as its own file is.
        Edit("0.wav", "edited zero", 1h);
        Edit("2.wav", "edited two", 2s);
        // One second before the log, so this file must not be named or counted although it was
        // written again.
        Edit("1.mp3", "one", -1s);
        // The log goes only after the edits, since Edit reads its time. Without it the run has
        // nothing to compare with: it replaces the files and prints nothing.
        if (Case.LogRemoved) {
            fs::remove(FsPath(LogPath(OutDir)));
        }
        std::vector<std::string> Args = Case.Options;
        Args.insert(Args.end(), {PakPath, OutDir});

        const TResult Result = RunCli(Args);

        EXPECT_EQ(Result.Status, 0) << Result.Err;
        // The whole text is compared, so a message about an unedited file would fail the test too.
        EXPECT_EQ(Result.Err, Case.Err);
        EXPECT_EQ(ReadFile(Path("0.wav")), Case.Zero);
    }
}

// In Russian, the count takes the form its number wants.
TEST_F(TEditedFiles, TheCountReadsInTheUsersLanguage) {
    using namespace std::chrono_literals;
    if (!CanRunIn(TLanguage::Russian)) {
        GTEST_SKIP() << "a child speaks its parent's language only";
    }
    // Five entries, as many as the largest case edits; type 0x20 gives the names 0.wav to 4.wav
    // used below.
    TPakBuilder Builder("SND");
    for (int i = 0; i < 5; ++i) {
        Builder.Entry(0x20, "wave " + std::to_string(i));
    }
    WriteFile(PakPath, Builder.Build());
    // One case for each Russian plural form: 1 файл, 3 файла, 5 файлов, with the verb changing as
    // well.
    const struct {
        int Edited;
        std::string Err;
    } Cases[] = {
        {1, "quorvin-unpack: 1 файл заменён, хотя его изменили после прошлой распаковки (с -k "
            "такие файлы сохраняются)\n"},
        {3, "quorvin-unpack: 3 файла заменены, хотя их изменили после прошлой распаковки (с -k "
            "такие файлы сохраняются)\n"},
        {5, "quorvin-unpack: 5 файлов заменено, хотя их изменили после прошлой распаковки (с -k "
            "такие файлы сохраняются)\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Edited);
        fs::remove_all(FsPath(OutDir));
        ASSERT_EQ(RunCli({PakPath, OutDir}).Status, 0);
        for (int i = 0; i < Case.Edited; ++i) {
            Edit(std::to_string(i) + ".wav", "edited", 1min);
        }
        const TResult Result = RunCli({"-q", PakPath, OutDir}, TLanguage::Russian);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Err, Case.Err);
    }
    // The last run replaced all five files and left a log, so this single edit, a minute later
    // than that log, is the only one to report. Without -q the file is named instead of counted.
    Edit("0.wav", "edited", 1min);
    const TResult Named = RunCli({PakPath, OutDir}, TLanguage::Russian);
    EXPECT_EQ(Named.Err, "quorvin-unpack: " + Path("0.wav") +
                             ": файл заменён, хотя его изменили после прошлой распаковки (с -k "
                             "такие файлы сохраняются)\n");
}

} // namespace
} // namespace quorvin::test
