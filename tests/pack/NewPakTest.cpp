// NEW is never a file the pack reads: not the original, not a file of the folder, not the folder
// itself, whatever name or link reaches it. Such a NEW is refused before anything is written; a new
// name inside the folder is fine.

#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

struct TNewCase {
    const char* Name;
    std::string NewPak; // "%" for the test's folder, "|" for a separator
    // The refusal on standard error, "%" and "|" as in NewPak; empty when NEW is written.
    std::string Refusal;
    bool NeedsSymbolicLinks = false;
};

std::vector<TNewCase> NewCases() {
    const std::string Reads = ", a file the pack reads: give another name\n";
    return {
        {"the_original", "%|original.pak",
         "quorvin-pack: %|original.pak: it is the original archive %|original.pak: give another "
         "name\nquorvin-pack: %|original.pak was not written: 1 refusal above\n"},
        {"a_changed_file", "%|files|0.wav",
         "quorvin-pack: %|files|0.wav: it is %|files|0.wav" + Reads},
        {"a_file_that_holds_its_entry", "%|files|1.wav",
         "quorvin-pack: %|files|1.wav: it is %|files|1.wav" + Reads},
        {"a_symbolic_link_to_a_file", "%|link.wav",
         "quorvin-pack: %|link.wav: it is %|files|0.wav" + Reads, true},
        {"a_hard_link_to_a_file", "%|hard.wav",
         "quorvin-pack: %|hard.wav: it is %|files|0.wav" + Reads},
        {"a_file_the_folder_reaches_through_a_link", "%|edited.mp3",
         "quorvin-pack: %|edited.mp3: it is %|files|2.mp3" + Reads, true},
        {"the_folder", "%|files",
         "quorvin-pack: %|files: it is the folder %|files: give another name\n"},
        {"a_symbolic_link_to_the_folder", "%|folder-link",
         "quorvin-pack: %|folder-link: it is the folder %|files: give another name\n", true},
        {"a_new_name_inside_the_folder", "%|files|new.pak", ""},
    };
}

// The test's folder, and everything in it.
class TNewPakFixture : public TPackFixture {
protected:
    // Text with "%" for the test's folder and "|" for a separator.
    std::string In(std::string Text) const {
        for (std::size_t At = 0; (At = Text.find('%', At)) != std::string::npos;
             At += Temp.Path().size()) {
            Text.replace(At, 1, Temp.Path());
        }
        std::replace(Text.begin(), Text.end(), '|', PathDelim);
        return Text;
    }

    // Everything under the test's folder: each name with the bytes of its file, where a symbolic
    // link points, that it is a folder, or that it is something else (a named pipe). Links are not
    // followed.
    std::map<std::string, std::string> Everything() const {
        std::map<std::string, std::string> Found;
        for (const auto& Item : fs::recursive_directory_iterator(FsPath(Temp.Path()))) {
            const std::string Name = Utf8Path(Item.path());
            Found[Name] = Item.is_symlink()        ? "link to " + Utf8Path(fs::read_symlink(Item))
                          : Item.is_directory()    ? "folder"
                          : Item.is_regular_file() ? ReadFile(Name)
                                                   : "no file";
        }
        return Found;
    }
};

class NewPakTest : public TNewPakFixture, public ::testing::WithParamInterface<TNewCase> {
protected:
    // 0.wav changed, 1.wav as its entry holds it, 2.mp3 changed and (where links are made) a
    // symbolic link to a file outside the folder; links to them beside the folder.
    void SetUp() override {
        if (GetParam().NeedsSymbolicLinks && !kSymbolicLinks) {
            GTEST_SKIP() << "no symbolic links made on Windows";
        }
        WriteFile(Original, TPakBuilder("SND")
                                .Entry(0x20, Pattern(300, 1))
                                .Entry(0x20, Pattern(200, 2))
                                .Entry(0x21, Pattern(100, 3))
                                .Build());
        Unpack(Original, Folder);
        WriteFile(In("%|files|0.wav"), "changed");
        fs::create_hard_link(FsPath(In("%|files|0.wav")), FsPath(In("%|hard.wav")));
        if (kSymbolicLinks) {
            WriteFile(In("%|edited.mp3"), Pattern(50, 9));
            fs::remove(FsPath(In("%|files|2.mp3")));
            fs::create_symlink(FsPath(In("%|edited.mp3")), FsPath(In("%|files|2.mp3")));
            fs::create_symlink(FsPath(In("%|files|0.wav")), FsPath(In("%|link.wav")));
            fs::create_directory_symlink(FsPath(Folder), FsPath(In("%|folder-link")));
        } else {
            WriteFile(In("%|files|2.mp3"), Pattern(50, 9));
        }
    }

    // Windows gives the right to make symbolic links to few of its users.
#ifdef _WIN32
    static constexpr bool kSymbolicLinks = false;
#else
    static constexpr bool kSymbolicLinks = true;
#endif
};

TEST_P(NewPakTest, AFileThePackReadsIsRefusedAndNothingIsWritten) {
    const TNewCase& Case = GetParam();
    const std::string NewName = In(Case.NewPak);
    const std::map<std::string, std::string> Before = Everything();
    const TResult Result = RunCli({Original, Folder, NewName});
    if (!Case.Refusal.empty()) {
        EXPECT_EQ(Result.Status, 2) << Result.Err;
        EXPECT_NE(Result.Err.find(In(Case.Refusal)), std::string::npos) << Result.Err;
        EXPECT_EQ(Result.Out, "");
        EXPECT_EQ(Everything(), Before);
        return;
    }
    // Written, from the files as they were: the folder is read before NEW is made in it.
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err.find("new.pak"), std::string::npos) << Result.Err;
    std::map<std::string, std::string> After = Everything();
    ASSERT_EQ(After.erase(NewName), 1u);
    EXPECT_EQ(After, Before);
    std::map<std::string, std::string> Expected = ReadFolder(Folder);
    Expected.erase("Extract.log");
    Expected.erase("new.pak");
    EXPECT_EQ(Unpacked(NewName), Expected);
}

INSTANTIATE_TEST_SUITE_P(Names, NewPakTest, ::testing::ValuesIn(NewCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// NEW that stands for something already: only a file is replaced. Anything else is refused
// before anything is read, in a dry run too; a symbolic link is followed, and the file it leads
// to (made where it is missing) gets the new archive, the link kept.
struct TPlaceCase {
    const char* Name;
    std::string NewPak; // "%" for the test's folder, "|" for a separator
    // What the refusal says NEW is, "is a folder, not a file"; empty when NEW is written.
    std::string Refusal;
    // The file that holds the new archive when NEW is written.
    std::string Written = {};
};

std::vector<TPlaceCase> PlaceCases() {
    return {
        {"a_folder", "%|taken", "is a folder, not a file"},
#ifndef _WIN32
        {"a_link_to_a_folder", "%|folder-link", "is a link to a folder, not to a file"},
        {"a_named_pipe", "%|pipe", "is a named pipe, not a file"},
        {"a_device", "/dev/null", "is a device, not a file"},
        {"a_link_to_a_device", "%|null-link", "is a link to a device, not to a file"},
        {"a_link_to_a_named_pipe", "%|pipe-link", "is a link to a named pipe, not to a file"},
        {"a_link_to_a_file", "%|file-link", "", "%|old.pak"},
        {"a_link_to_a_link_to_a_file", "%|chain-link", "", "%|old.pak"},
        {"a_link_that_leads_nowhere", "%|dangling-link", "", "%|taken|made.pak"},
#endif
    };
}

class NewPlaceTest : public TNewPakFixture, public ::testing::WithParamInterface<TPlaceCase> {
protected:
    // 0.wav changed; beside the folder a folder and a file for NEW, and on POSIX systems a named
    // pipe and links to them all and to a device.
    void SetUp() override {
        WriteFile(
            Original,
            TPakBuilder("SND").Entry(0x20, Pattern(300, 1)).Entry(0x21, Pattern(100, 3)).Build());
        Unpack(Original, Folder);
        WriteFile(In("%|files|0.wav"), "changed");
        fs::create_directory(FsPath(In("%|taken")));
        WriteFile(In("%|old.pak"), "an archive of before");
#ifndef _WIN32
        ASSERT_EQ(mkfifo(In("%|pipe").c_str(), 0600), 0);
        fs::create_symlink("pipe", FsPath(In("%|pipe-link")));
        fs::create_symlink("/dev/null", FsPath(In("%|null-link")));
        fs::create_symlink("old.pak", FsPath(In("%|file-link")));
        fs::create_symlink(FsPath(In("%|file-link")), FsPath(In("%|chain-link")));
        fs::create_symlink("taken/made.pak", FsPath(In("%|dangling-link")));
        fs::create_directory_symlink("taken", FsPath(In("%|folder-link")));
#endif
    }
};

TEST_P(NewPlaceTest, OnlyAFileOrANewNameIsWrittenAndALinkLeadsToIt) {
    const TPlaceCase& Case = GetParam();
    const std::string NewName = In(Case.NewPak);
    const std::map<std::string, std::string> Before = Everything();
    if (!Case.Refusal.empty()) {
        const std::string Refusal =
            "quorvin-pack: " + NewName + ": " + Case.Refusal +
            ": give a file name for the new archive\nquorvin-pack: " + NewName;
        // An original that is no archive says that it is not even looked at.
        const struct {
            std::vector<std::string> Args;
            std::string Closing;
        } Runs[] = {
            {{Original, Folder, NewName}, " was not written: 1 refusal above\n"},
            {{"-n", Original, Folder, NewName}, " would not be written: 1 refusal above\n"},
            {{Folder + PathDelim + "0.wav", Folder, NewName},
             " was not written: 1 refusal above\n"},
        };
        for (const auto& Run : Runs) {
            const TResult Result = RunCli(Run.Args);
            EXPECT_EQ(Result.Status, 2) << Result.Err;
            EXPECT_EQ(Result.Err, Refusal + Run.Closing);
            EXPECT_EQ(Result.Out, "");
            EXPECT_EQ(Everything(), Before);
        }
#ifndef _WIN32
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
#endif
        return;
    }
    const TResult DryRun = RunCli({"-n", Original, Folder, NewName});
    EXPECT_EQ(DryRun.Status, 0) << DryRun.Err;
    EXPECT_EQ(Everything(), Before);
    const TResult Result = RunCli({Original, Folder, NewName});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Err, "quorvin-pack: 1 entry replaced (1 in place, 0 appended)\n");
    // The links are as they were, and only the file they lead to is new.
    std::map<std::string, std::string> After = Everything();
    const std::string Written = In(Case.Written);
    EXPECT_NE(After[Written], Before.count(Written) != 0 ? Before.at(Written) : "");
    After.erase(Written);
    std::map<std::string, std::string> Kept = Before;
    Kept.erase(Written);
    EXPECT_EQ(After, Kept);
    std::map<std::string, std::string> Expected = Unpacked(Original);
    Expected["0.wav"] = "changed";
    EXPECT_EQ(Unpacked(Written), Expected);
    EXPECT_EQ(Unpacked(NewName), Expected);
}

INSTANTIATE_TEST_SUITE_P(Places, NewPlaceTest, ::testing::ValuesIn(PlaceCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace quorvin::test
