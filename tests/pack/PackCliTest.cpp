// quorvin-pack as its users run it: statuses, messages and what it leaves on the disk.

#include "archive/PackTexts.h"
#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"
#include "tests/support/UserFiles.h"

#include <algorithm>
#include <filesystem>

namespace quorvin::test {
namespace {

// Runs quorvin-pack through RunCli on a small archive and checks the exit status, the two output
// streams and what is on the disk afterwards. The fixture writes the archive and unpacks it before
// a test body starts; the test then changes some of the unpacked files, packs, and compares. Where
// the content of the new archive matters, it is unpacked again or compared byte for byte. The
// table of statuses is a parameterised test over the same fixture, while the test of a lost output
// builds a larger archive of its own.
class PackCliTest : public TPackFixture {
protected:
    // The tests count on these sizes and places: 400 bytes do not fit entry 0 (300) and are
    // appended, 150 bytes fit entry 2 (200) and go in place, and entry 1 is empty, so a file
    // numbered 1 has nothing to replace.
    const std::string Bytes = TPakBuilder("SND")
                                  .Entry(0x20, Pattern(300, 1))
                                  .Empty()
                                  .Entry(0x21, Pattern(200, 2))
                                  .Build();

    // After this each unpacked file still holds what its entry does, so whatever a test writes
    // later is the whole of the change.
    void SetUp() override {
        WriteFile(Original, Bytes);
        Unpack(Original, Folder);
    }

    // What is in the test's folder, the folder of files apart.
    std::vector<std::string> Left() const {
        // The names are compared with whole lists, so a leftover beside the archives fails a test
        // even when its name is not known beforehand.
        std::vector<std::string> Names = ListDir(Temp.Path());
        std::erase(Names, "files");
        return Names;
    }
};

// The changed sound is larger than its entry, so this is the appended case: its offset is the old
// archive's length, the first byte past the original data.
TEST_F(PackCliTest, ASessionReplacesTheChangedSoundAndReportsEachLine) {
    WriteFile(Folder + "/0.wav", Pattern(400, 7));
    const TResult Result = RunCli({Original, Folder, NewPak});
    const std::string D(1, PathDelim);
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, Folder + D + "0.wav: entry 0, 400 bytes, appended at " +
                              std::to_string(Bytes.size()) + "\n");
    // The folder's Extract.log, the unpacker's own, gets no line.
    EXPECT_EQ(Result.Err, "quorvin-pack: 1 entry replaced (0 in place, 1 appended)\n");
    // Starting from what the original unpacks to, with one file exchanged, also proves that entry
    // 2 came through unchanged.
    std::map<std::string, std::string> Expected = Unpacked(Original);
    Expected["0.wav"] = Pattern(400, 7);
    EXPECT_EQ(Unpacked(NewPak), Expected);
    EXPECT_EQ(ReadFile(Original), Bytes);
}

TEST_F(PackCliTest, TouchesNoFileOfTheUsersAndRemovesWhatKilledPacksLeft) {
    WriteFile(Folder + "/0.wav", Pattern(400, 7));
    // The runs share one folder and go from those that must write nothing to the one that writes.
    // The last field of a run is true just for the pack that succeeds.
    TUserFiles::ExpectAround(
        Temp.Path(), "new.pak",
        {
            {"a pack refused", {Temp / "missing.pak", Folder, NewPak}, 1, false},
            {"a dry run", {"--dry-run", Original, Folder, NewPak}, 0, false},
            {"a pack", {Original, Folder, NewPak}, 0, true},
        });
    // Of the three runs only the last can have made this file: the first has no original to read
    // and the second is a dry run.
    EXPECT_TRUE(FileExists(NewPak));
    // A pack whose plan is refused (an empty file cannot replace an entry) writes nothing and
    // removes nothing.
    WriteFile(Folder + "/2.mp3", "");
    // This needs a call of its own: with 2.mp3 emptied earlier, the successful pack above would
    // have been refused as well. The status is 2, a refusal, and not the 1 of the missing
    // original.
    TUserFiles::ExpectAround(
        Temp.Path(), "new.pak",
        {{"a pack refused in its plan", {Original, Folder, NewPak}, 2, false}});
}

TEST_F(PackCliTest, ADryRunSaysWhatWouldBeReplacedAndWritesNothing) {
    WriteFile(Folder + "/2.mp3", Pattern(150, 7));
    // The long option, its short form and a shortened spelling must all act alike. The runs can
    // share the folder because none of them may write to it.
    for (const char* Option : {"--dry-run", "-n", "--dry"}) {
        const TResult Result = RunCli({Option, Original, Folder, NewPak});
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        EXPECT_EQ(Result.Out, Folder + PathDelim + "2.mp3: entry 2, 150 bytes, in place\n");
        EXPECT_NE(Result.Err.find("1 entry would be replaced (1 in place, 0 appended); nothing "
                                  "written\n"),
                  std::string::npos);
        EXPECT_EQ(Left(), std::vector<std::string>{"original.pak"});
    }
}

// One run of the program that must fail. Status 1 stands for an original that is missing or is no
// archive, 2 for wrong arguments, a refused name or file, or a folder that cannot be opened.
struct TStatusCase {
    const char* Name;
    // Written with "/" on all systems, since the program repeats a name as it was typed. Only the
    // part it joins on itself takes the system's separator, hence "%/files|1.wav" in the expected
    // text.
    std::vector<std::string> Args; // "%" for the test's folder
    int Status;
    std::string Err; // a part of standard error; "%" for the test's folder, "|" for a separator
};

std::vector<TStatusCase> StatusCases() {
    return {
        {"no_arguments",
         {},
         2,
         "quorvin-pack: an archive, a folder and a new archive are needed\n"},
        {"too_many",
         {"%/original.pak", "%/files", "%/a", "%/b"},
         2,
         "quorvin-pack: too many arguments\nUsage: quorvin-pack"},
        {"unknown_option",
         {"--frob", "%/original.pak", "%/files", "%/new.pak"},
         2,
         "quorvin-pack: unknown option --frob\n"},
        {"no_such_archive",
         {"%/missing.pak", "%/files", "%/new.pak"},
         1,
         "quorvin-pack: %/missing.pak: no such file\n"},
        {"unsupported_archive",
         {"%/files/0.wav", "%/files", "%/new.pak"},
         1,
         "quorvin-pack: %/files/0.wav: not a sound, texture or model archive\n"},
        {"same_name",
         {"%/original.pak", "%/files", "%/original.pak"},
         2,
         "quorvin-pack: %/original.pak: it is the original archive %/original.pak"},
        {"another_spelling",
         {"%/original.pak", "%/files", "%/files/../original.pak"},
         2,
         "quorvin-pack: %/files/../original.pak: it is the original archive"},
        {"hard_link",
         {"%/original.pak", "%/files", "%/link.pak"},
         2,
         "quorvin-pack: %/link.pak: it is the original archive"},
        {"no_folder",
         {"%/original.pak", "%/nowhere", "%/new.pak"},
         2,
         "quorvin-pack: cannot open \"%/nowhere\": "},
        {"refused_file",
         {"%/original.pak", "%/files", "%/new.pak"},
         2,
         "quorvin-pack: %/files|1.wav: entry 1 is an empty record\n"},
    };
}

// GoogleTest makes a new fixture for each case, so the cases have separate folders and cannot
// disturb one another.
class PackStatusTest : public PackCliTest, public ::testing::WithParamInterface<TStatusCase> {};

std::string InFolder(std::string Text, const std::string& Dir) {
    // The search resumes behind the inserted folder name, so a "%" within that name is not
    // expanded again. With "/tmp/t" for Dir, "%/files|1.wav" becomes "/tmp/t/files/1.wav" where
    // the separator is "/".
    for (std::size_t At = 0; (At = Text.find('%', At)) != std::string::npos; At += Dir.size()) {
        Text.replace(At, 1, Dir);
    }
    std::replace(Text.begin(), Text.end(), '|', PathDelim);
    return Text;
}

TEST_P(PackStatusTest, StatusAndMessage) {
    const TStatusCase& Case = GetParam();
    // All cases get the same three preparations, though a case may need just one. The hard link is
    // a second name of the same file, so comparing spellings would not find it out.
    std::filesystem::create_hard_link(FsPath(Original), FsPath(Temp / "link.pak"));
    // Entry 1 is empty, so this file is what the "refused_file" case trips over.
    WriteFile(Folder + "/1.wav", "for an empty record");
    // Doubles as the "unsupported_archive" case's original: seven bytes of text that are no
    // archive.
    WriteFile(Folder + "/0.wav", "changed");
    std::vector<std::string> Args;
    for (const std::string& Arg : Case.Args) {
        Args.push_back(InFolder(Arg, Temp.Path()));
    }
    // Taken after the hard link is made, so that link.pak belongs to the expected state.
    const std::vector<std::string> Before = Left();
    const TResult Result = RunCli(Args);
    EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
    const std::string Err = InFolder(Case.Err, Temp.Path());
    EXPECT_NE(Result.Err.find(Err), std::string::npos) << Result.Err;
    // Although 0.wav has changed, no line about an entry may appear when the run is refused.
    EXPECT_EQ(Result.Out, "");
    EXPECT_EQ(Left(), Before);
    // The list of names would not show a write through link.pak or another spelling of the
    // original; the bytes do.
    EXPECT_EQ(ReadFile(Original), Bytes);
}

INSTANTIATE_TEST_SUITE_P(Runs, PackStatusTest, ::testing::ValuesIn(StatusCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Windows gives the right to make symbolic links to few of its users; the hard link and the
// other spelling of the status table are the cases there.
TEST_F(PackCliTest, ASymbolicLinkToTheOriginalIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "no symbolic links made on Windows";
#else
    std::filesystem::create_symlink(Original, Temp / "link.pak");
    // With a real change waiting, the run has something to pack, and the name given for the new
    // archive is what stops it.
    WriteFile(Folder + "/0.wav", "changed");
    const TResult Result = RunCli({Original, Folder, Temp / "link.pak"});
    EXPECT_EQ(Result.Status, 2);
    EXPECT_NE(Result.Err.find("it is the original archive"), std::string::npos) << Result.Err;
    EXPECT_EQ(ReadFile(Original), Bytes);
#endif
}

// `quorvin-pack ... | head -1`, or `>&-`: the list of entries is the lesser part of the job. The
// pack goes on to its end without it, its status is its own, and the lost list is not reported.
TEST_F(TPackFixture, ALostStandardOutputChangesNothingOfThePack) {
    constexpr int Count = 2'000; // lines enough to fill a pipe twice over
    // Changed is built in step with Builder and serves as the expected result. One byte replaces
    // one byte, so all goes in place and the two archives have the same layout.
    TPakBuilder Builder("SND"), Changed("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "x");
        Changed.Entry(0x20, "y");
    }
    WriteFile(Original, Builder.Build());
    Unpack(Original, Folder);
    // Must go before the loop below, which overwrites whatever it finds in the folder and would
    // turn the log into a changed file too.
    std::filesystem::remove(FsPath(Folder + PathDelim + "Extract.log"));
    for (const std::string& Name : ListDir(Folder)) {
        WriteFile(Folder + PathDelim + Name, "y");
    }
    // The number is spelled out here and in the next text, so both have to follow Count.
    const std::string Replaced = "2000 entries replaced (2000 in place, 0 appended)";
    const std::string Planned =
        "2000 entries would be replaced (2000 in place, 0 appended); nothing written";
    const struct {
        const char* Name;
        bool DryRun;
        bool Closed; // else a pipe whose reader goes after the first line
        std::string Summary;
    } Cases[] = {
        {"a pipe", false, false, Replaced},
        {"closed", false, true, Replaced},
        {"a pipe, a dry run", true, false, Planned},
        {"closed, a dry run", true, true, Planned},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<std::string> Args = {Original, Folder, NewPak};
        if (Case.DryRun) {
            Args.insert(Args.begin(), "-n");
        }
        const TResult Result =
            Case.Closed ? RunCliWithoutOutput(Args) : RunCli(Args, TAfterFirstLine::CloseOutput);
        EXPECT_EQ(Result.Status, 0) << Result.Err;
        // The whole of standard error is compared, so a complaint about the lost list would fail
        // here.
        EXPECT_EQ(Result.Err, "quorvin-pack: " + Case.Summary + "\n");
        if (Case.DryRun) {
            EXPECT_FALSE(FileExists(NewPak));
        } else {
            EXPECT_EQ(ReadFile(NewPak), Changed.Build());
            // The dry runs come after the real packs and expect no new archive; one left by
            // "closed" would fail "a pipe, a dry run".
            std::filesystem::remove(FsPath(NewPak));
        }
    }
}

TEST_F(PackCliTest, HelpAndVersion) {
    const TResult Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, 0);
    // A search from the back limited to position 0 matches at the very start or not at all, so the
    // help may go on after the usage.
    EXPECT_EQ(
        Help.Out.rfind(
            "Usage: quorvin-pack [--dry-run] [--allow-new-size] [--any-folder] [--] ORIGINAL\n"
            "                   FOLDER NEW\n",
            0),
        0u);
    const TResult Version = RunCli({"--version"});
    EXPECT_EQ(Version.Status, 0);
    // The macro is joined to the text around it by the compiler and so has to be a string literal.
    EXPECT_EQ(Version.Out, "quorvin-pack " QUORVIN_VERSION_FOR_TEST "\n");
}

} // namespace
} // namespace quorvin::test
