// Run control as only the Qt window shows it: what the list holds for the clipboard and the
// screen, and the bar's own widget. What every toolkit shares is in shared/RunScenarios.cpp.

#include "tests/window/WindowFixture.h"
#include "tools/PakBuilder.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextCursor>

namespace quorvin::test {
namespace {

class TRunControl : public TWindowTest {
protected:
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";

    void Start(const std::string& Archive, const std::string& Dir) {
        Form.edtPak.SetText(Archive);
        Form.edtExt.SetText(Dir);
        Form.btnExtract.Click();
    }

    void WriteEntries(int Count) {
        TPakBuilder Builder("SND");
        for (int i = 0; i < Count; ++i) {
            Builder.Entry(0x20, "entry " + std::to_string(i));
        }
        WriteFile(PakPath, Builder.Build());
    }

    void ExpectIdle() {
        EXPECT_EQ(Form.btnExtract.Caption(), "Распаковать");
        EXPECT_EQ(Form.prgInfo.Position(), 0);
        EXPECT_EQ(Form.stsInfo.SimpleText(), "");
        EXPECT_TRUE(Form.Stopped());
    }
};

// The box keeps a long run's lines in paragraphs of several lines each: that must not show, in
// what it reads back, in what the user copies out of it, or in where its view stands. And all of
// them are on the screen as the run ends.
TEST_F(TRunControl, EveryPathOfALongRunIsALineOfItsOwn) {
    WriteEntries(100);
    auto* Status = static_cast<QStatusBar*>(Form.stsInfo.Handle());
    QString StatusDuringRun;
    DuringRun([&] {
        Form.stsInfo.Refresh();
        StatusDuringRun = Status->currentMessage();
    });
    Start(PakPath, OutDir);
    // What the screen shows the moment the run ends, before any later batch of screen updates.
    auto* Memo = static_cast<QPlainTextEdit*>(Form.memLog.Handle());
    EXPECT_EQ(Memo->toPlainText().count(u'\n'), 99);
    EXPECT_FALSE(StatusDuringRun.isEmpty());
    EXPECT_EQ(Status->currentMessage().toStdString(), "");

    std::vector<std::string> Expected;
    std::string Copied;
    for (int i = 0; i < 100; ++i) {
        const std::string Number = std::to_string(i);
        Expected.push_back(OutDir + "/" + std::string(3 - Number.size(), '0') + Number + ".wav");
        Copied += (i == 0 ? "" : "\n") + Expected.back();
    }
    EXPECT_EQ(Form.memLog.Lines(), Expected);

    Memo->selectAll();
    Memo->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), Copied);
    // Each path is a line on the screen too: the caret steps through them one at a time.
    QTextCursor Caret = Memo->textCursor();
    Caret.movePosition(QTextCursor::Start);
    Caret.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, 40);
    Caret.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    EXPECT_EQ(Caret.selectedText().toStdString(), Expected[40]);
    // The view follows the newest line.
    EXPECT_TRUE(Memo->viewport()->rect().contains(Memo->cursorRect()));
}

TEST_F(TRunControl, AnEmptyArchiveLeavesAnEmptyBarNotABusyOne) {
    WriteFile(PakPath, TPakBuilder("MDL").Build());
    Start(PakPath, OutDir);
    EXPECT_EQ(Form.prgInfo.Max(), 0);
    EXPECT_TRUE(Form.memLog.Lines().empty());
    ExpectIdle();
    Form.prgInfo.Refresh();
    const auto* Bar = static_cast<QProgressBar*>(Form.prgInfo.Handle());
    EXPECT_LT(Bar->minimum(), Bar->maximum());
    EXPECT_EQ(Bar->value(), Bar->minimum());
    EXPECT_FALSE(Bar->isTextVisible());
}

} // namespace
} // namespace quorvin::test
