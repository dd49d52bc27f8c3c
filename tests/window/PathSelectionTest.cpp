/*
 * Checks how a path picked in a chooser reaches its edit box, and that a cancelled choice leaves
 * the box's text alone. Two cases replace the choosers with lambdas that record what they are
 * asked and return an answer the test changes between clicks. Another runs the real Qt dialog,
 * whose inspection must be queued before the blocking call that opens it.
 */
#include "desktop/Dialogs.h"
#include "tests/window/WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>

namespace quorvin::test {
namespace {

using TPathSelection = TWindowTest;

TEST_F(TPathSelection, TheFileChosenReplacesTheTextAndIsOfferedAgain) {
    std::vector<std::string> Offered;
    std::optional<std::string> Answer = "/games/sound.pak";
    // Answer is captured by reference, so resetting it further down turns the next click into a
    // cancel.
    ReplaceDialogs({.OpenFile = [&](const TOpenDialog& Dialog) {
        Offered.push_back(Dialog.FileName);
        return Answer;
    }});
    Form.edtPak.SetText("typed by hand");
    Form.btnPak.Click();
    EXPECT_EQ(Form.edtPak.Text(), "/games/sound.pak");

    Form.edtPak.SetText("typed again");
    Answer.reset(); // cancelled
    Form.btnPak.Click();
    EXPECT_EQ(Form.edtPak.Text(), "typed again");
    // The first click offers nothing, the second the file chosen before; text typed into the box
    // never becomes the offer.
    EXPECT_EQ(Offered, (std::vector<std::string>{"", "/games/sound.pak"}));
}

TEST_F(TPathSelection, TheOpenDialogHasItsSettings) {
    EXPECT_EQ(Form.dlgOpen.DefaultExt, "pak");
    ASSERT_EQ(Form.dlgOpen.Filters.size(), 2u);
    EXPECT_EQ(Form.dlgOpen.Filters[0].Caption, "PAK File (*.pak)");
    EXPECT_EQ(Form.dlgOpen.Filters[0].Pattern, "*.pak");
    EXPECT_EQ(Form.dlgOpen.Filters[1].Caption, "All Files (*.*)");
    EXPECT_EQ(Form.dlgOpen.Filters[1].Pattern, "*.*");
    EXPECT_EQ(Form.dlgOpen.Options,
              ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing);
}

TEST_F(TPathSelection, TheRealDialogShowsTheCaptionsAndAllFilesMeansEveryFile) {
    // Look at the real dialog while it is up, then cancel it.
    std::vector<std::string> Shown;
    QStringList Patterns;
    // Execute blocks in the dialog's own event loop, so this is queued first and fires once the
    // dialog is up.
    QTimer::singleShot(0, qApp, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(Dialog, nullptr);
        const auto* Types = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(Types, nullptr);
        for (int i = 0; i < Types->count(); ++i) {
            Shown.push_back(Types->itemText(i).toStdString());
        }
        // Qt matches the patterns of the filter's last group in parentheses.
        const QString Filter = Dialog->nameFilters().value(1);
        // The caption may hold parentheses of its own, hence the last one: "X (a) (*.b *.c)" gives
        // "*.b" and "*.c".
        Patterns = Filter.mid(Filter.lastIndexOf(u'(') + 1).chopped(1).split(u' ');
        Dialog->reject();
    });
    EXPECT_FALSE(Form.dlgOpen.Execute());
    EXPECT_EQ(Shown, (std::vector<std::string>{"PAK File (*.pak)", "All Files (*.*)"}));
    // A name without a dot: the literal wildcard "*.*" would not match it.
    EXPECT_TRUE(QDir::match(Patterns, QStringLiteral("README")));
    EXPECT_TRUE(QDir::match(Patterns, QStringLiteral("sound.pak")));
}

TEST_F(TPathSelection, TheFolderChosenFillsTheBoxAndCancelLeavesIt) {
    struct {
        void* Owner = nullptr;
        std::string Title;
        // Starts at a value other than the expected 0, so the check below proves the flags were
        // passed.
        std::uint32_t Flags = 99;
    } Asked;
    std::string Answer(300, 'x'); // longer than any fixed path buffer
    Answer[0] = '/';
    ReplaceDialogs(
        {.ChooseFolder = [&](void* Owner, const std::string& Title, std::uint32_t Flags) {
            Asked = {Owner, Title, Flags};
            return Answer;
        }});
    Form.edtExt.SetText("typed");
    Form.btnExt.Click();
    EXPECT_EQ(Form.edtExt.Text(), Answer);
    EXPECT_EQ(Asked.Owner, Application->MainForm()->Handle());
    EXPECT_EQ(Asked.Title, "Path");
    EXPECT_EQ(Asked.Flags, 0u);

    Answer.clear(); // cancelled
    Form.btnExt.Click();
    // Spelled out again because Answer is empty by now: the slash and 299 letters are the 300
    // characters chosen earlier.
    EXPECT_EQ(Form.edtExt.Text(), std::string(1, '/') + std::string(299, 'x'));
}

} // namespace
} // namespace quorvin::test
