/*
 * Checks how a list of start arguments becomes an action with two paths or an error text, and how
 * two paths then reach the window's boxes. The reading is tested from a table, without a window;
 * only the filling of the boxes uses the fixture's form.
 */
#include "window/StartArguments.h"

#include "tests/window/WindowFixture.h"

namespace quorvin::test {
namespace {

using enum TStartArguments::TAction;

TEST(StartArguments, ReadLikeTheCommandLinesOfOtherTools) {
    // Args holds no program name: an empty list just opens the window. The first option met
    // decides, so "-x" before "--help" is refused, and paths seen before "-h" are dropped. A lone
    // "-" is a path, and so is whatever follows "--".
    const struct {
        std::vector<std::string> Args;
        TStartArguments::TAction Action;
        std::string PakFile, Folder, Error;
    } Cases[] = {
        {{}, OpenWindow, "", "", ""},
        {{"sound.pak"}, OpenWindow, "sound.pak", "", ""},
        {{"/a b/sound.pak", "/out"}, OpenWindow, "/a b/sound.pak", "/out", ""},
        {{"--", "--help", "-x"}, OpenWindow, "--help", "-x", ""},
        {{"-", "out"}, OpenWindow, "-", "out", ""},
        {{"--help"}, ShowHelp, "", "", ""},
        {{"sound.pak", "-h"}, ShowHelp, "", "", ""},
        {{"--version", "sound.pak"}, ShowVersion, "", "", ""},
        {{"--platform"}, Refuse, "", "", "unknown option --platform"},
        {{"a", "b", "c"}, Refuse, "", "", "too many arguments: an archive and a folder at most"},
        {{"-x", "--help"}, Refuse, "", "", "unknown option -x"},
    };
    for (const auto& Case : Cases) {
        const TStartArguments Read = ReadStartArguments(Case.Args);
        // Printed with each check, since the rows have no names.
        const std::string Name = ::testing::PrintToString(Case.Args);
        EXPECT_EQ(Read.Action, Case.Action) << Name;
        EXPECT_EQ(Read.PakFile, Case.PakFile) << Name;
        EXPECT_EQ(Read.Folder, Case.Folder) << Name;
        EXPECT_EQ(Read.Error, Case.Error) << Name;
    }
}

using TStartWithPaths = TWindowTest;

TEST_F(TStartWithPaths, TheBoxesTakeThePathsAndNothingElseChanges) {
    Form.FillPaths("/games/sound.pak", "");
    EXPECT_EQ(Form.edtPak.Text(), "/games/sound.pak");
    EXPECT_EQ(Form.edtExt.Text(), "");
    // The second call replaces what the first put in the boxes.
    Form.FillPaths("/games/models.pak", "/out/models");
    EXPECT_EQ(Form.edtPak.Text(), "/games/models.pak");
    EXPECT_EQ(Form.edtExt.Text(), "/out/models");
    // No run starts by itself: the window is idle, with its help text.
    EXPECT_TRUE(Form.Stopped());
    EXPECT_EQ(Form.btnExtract.Caption(), "Распаковать");
    EXPECT_EQ(Form.memLog.Lines().front(), "Распаковывает:");
}

} // namespace
} // namespace quorvin::test
