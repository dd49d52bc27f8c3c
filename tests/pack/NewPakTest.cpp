// NEW is never a file the pack reads: not the original, not a file of the folder, not the folder
// itself, whatever name or link reaches it. Such a NEW is refused before anything is written; a new
// name inside the folder is fine.

#include "tests/cli/RunCli.h"
#include "tests/pack/PackFixture.h"

#include <algorithm>
#include <filesystem>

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
         "name\n"},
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

class NewPakTest : public TPackFixture, public ::testing::WithParamInterface<TNewCase> {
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
    // link points, or that it is a folder. Links are not followed.
    std::map<std::string, std::string> Everything() const {
        std::map<std::string, std::string> Found;
        for (const auto& Item : fs::recursive_directory_iterator(FsPath(Temp.Path()))) {
            const std::string Name = Utf8Path(Item.path());
            Found[Name] = Item.is_symlink()     ? "link to " + Utf8Path(fs::read_symlink(Item))
                          : Item.is_directory() ? "folder"
                                                : ReadFile(Name);
        }
        return Found;
    }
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

} // namespace
} // namespace quorvin::test
