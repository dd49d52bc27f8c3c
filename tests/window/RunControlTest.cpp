/*
 * Runs whole extractions through the window and compares what they leave in the folder, the log,
 * the list and the message boxes. Start returns when the run is over, so whatever must happen in
 * the middle is set up beforehand: a DuringRun hook, an answer for the next box, or a timer. Boxes
 * gathers the message boxes shown, and tests that loop over several runs clear it before each one.
 * ExpectIdle describes the state that finished, stopped, refused and failed runs alike must return
 * to.
 */
#include "archive/ExtractLog.h"
#include "runtime/Sys.h"
#include "runtime/TEntryBuffer.h"
#include "tests/window/WindowFixture.h"
#include "tools/PakBuilder.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextCursor>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

// The fixture names both paths but creates neither: a test writes the archive itself, and the
// output folder is normally made by the run.
class TRunControl : public TWindowTest {
protected:
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";

    // The click carries out the whole run, with any message box it raises, before returning.
    // Answers to boxes must therefore be arranged before this call.
    void Start(const std::string& Archive, const std::string& Dir) {
        Form.edtPak.SetText(Archive);
        Form.edtExt.SetText(Dir);
        Form.btnExtract.Click();
    }

    // The entries are of type 0x20, which is extracted as .wav. "entry 0" is 7 bytes long, the
    // length that the stop test expects in the log.
    void WriteEntries(int Count) {
        TPakBuilder Builder("SND");
        for (int i = 0; i < Count; ++i) {
            Builder.Entry(0x20, "entry " + std::to_string(i));
        }
        WriteFile(PakPath, Builder.Build());
    }

    // Also called while a message box is still up, to show that the window was reset before the
    // box appeared.
    void ExpectIdle() {
        EXPECT_EQ(Form.btnExtract.Caption(), "Распаковать");
        EXPECT_EQ(Form.prgInfo.Position(), 0);
        EXPECT_EQ(Form.stsInfo.SimpleText(), "");
        EXPECT_TRUE(Form.Stopped());
    }

    std::vector<std::string> Paths(std::initializer_list<const char*> Names) const {
        std::vector<std::string> Result;
        for (const char* Name : Names) {
            Result.push_back(OutDir + "/" + Name);
        }
        return Result;
    }
};

TEST_F(TRunControl, ARunFillsTheFolderAndTheListThenComesToRest) {
    // The empty record in the middle gets no file and no log line, yet it keeps its number, so the
    // third record becomes 2.mp3. The bar's maximum of 3 counts it too.
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "a").Empty().Entry(0x21, "c").Build());
    std::vector<std::string> CaptionsSeen;
    DuringRun([&] { CaptionsSeen.push_back(Form.btnExtract.Caption()); });
    Start(PakPath, OutDir);

    // One caption for two files written: the hook runs once in a run.
    EXPECT_EQ(CaptionsSeen, std::vector<std::string>{"Прервать"});
    EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"0.wav", "2.mp3", "Extract.log"}));
    // Table records start at 0x100 and take 12 bytes each, so record 2 is at 0x118 and the data
    // after three records begins at 0x124.
    EXPECT_EQ(ReadFile(LogPath(OutDir)), "=== Start ===\r\n"
                                         "0.wav [00000100]: 00000124, 00000001\r\n"
                                         "2.mp3 [00000118]: 00000125, 00000001\r\n"
                                         "=== Finish ===\r\n");
    EXPECT_EQ(Form.memLog.Lines(), Paths({"0.wav", "2.mp3"}));
    EXPECT_EQ(Form.prgInfo.Max(), 3);
    ExpectIdle();
    EXPECT_TRUE(Boxes.empty());
}

// The box keeps a long run's lines in paragraphs of several lines each: that must not show, in
// what it reads back, in what the user copies out of it, or in where its view stands. And all of
// them are on the screen as the run ends.
TEST_F(TRunControl, EveryPathOfALongRunIsALineOfItsOwn) {
    WriteEntries(100);
    auto* Status = static_cast<QStatusBar*>(Form.stsInfo.Handle());
    QString StatusDuringRun;
    DuringRun([&] {
        // Refreshed first, so that the widget is read with the text of this moment.
        Form.stsInfo.Refresh();
        StatusDuringRun = Status->currentMessage();
    });
    Start(PakPath, OutDir);
    // What the screen shows the moment the run ends, before any later batch of screen updates.
    auto* Memo = static_cast<QPlainTextEdit*>(Form.memLog.Handle());
    // 99 breaks separate 100 lines, with none after the last. No events are processed between the
    // end of the run and this reading.
    EXPECT_EQ(Memo->toPlainText().count(u'\n'), 99);
    EXPECT_FALSE(StatusDuringRun.isEmpty());
    EXPECT_EQ(Status->currentMessage().toStdString(), "");

    std::vector<std::string> Expected;
    std::string Copied;
    for (int i = 0; i < 100; ++i) {
        const std::string Number = std::to_string(i);
        // Numbers are padded to the width of the count, not of the last index: 100 entries give
        // three digits, so the first file is 000.wav although the last is 099.wav.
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

TEST_F(TRunControl, TheExpectedFailuresShowTheirMessage) {
    WriteFile(Temp / "other.pak", TPakBuilder("ZIP").Build());
    const struct {
        std::string Archive, Message;
    } Cases[] = {
        {"", "Файл указан неверно []"},
        {Temp / "other.pak", "Данный тип PAK-файлов не поддерживается :("},
    };
    for (const auto& Case : Cases) {
        Boxes.clear();
        AnswerNextBox(QMessageBox::Ok);
        Start(Case.Archive, "");
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "Ошибка");
        EXPECT_EQ(Boxes[0].Text, Case.Message);
        // Refusals like these carry no icon and the caption "Ошибка", unlike an error in the
        // middle of a run, which shows a critical box under the program's name.
        EXPECT_EQ(Boxes[0].Icon, QMessageBox::NoIcon);
        EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Ok);
        EXPECT_TRUE(Form.memLog.Lines().empty()); // the help text is gone
        ExpectIdle();
    }
}

TEST_F(TRunControl, AStopAnsweredNoChangesNothingAndYesEndsAfterTheEntryShown) {
    WriteEntries(5);
    for (const auto Answer : {QMessageBox::No, QMessageBox::Yes}) {
        // The first pass leaves all five files behind, which would spoil the listing after the
        // second.
        fs::remove_all(OutDir);
        Boxes.clear();
        // The button is pressed again while entry 0 is shown.
        DuringRun([&] {
            // The answer is set before the click, because the click does not return until the
            // question is closed. While a run is on, the same button asks to stop instead of
            // starting another.
            AnswerNextBox(Answer);
            Form.btnExtract.Click();
        });
        Start(PakPath, OutDir);

        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "Стоп");
        EXPECT_EQ(Boxes[0].Text, "Вы уверены, что хотите прервать распаковку?");
        EXPECT_EQ(Boxes[0].Icon, QMessageBox::NoIcon);
        EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Yes | QMessageBox::No);
        const std::string Log = ReadFile(LogPath(OutDir));
        EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
        if (Answer == QMessageBox::No) {
            // Five files and the log.
            EXPECT_EQ(ListDir(OutDir).size(), 6u);
            EXPECT_EQ(Form.memLog.Lines().size(), 5u);
        } else {
            EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
            // The data starts at 0x100 + 5 * 12 = 0x13C: the table still holds five records,
            // though the run stopped after the first.
            EXPECT_EQ(Log, "=== Start ===\r\n0.wav [00000100]: 0000013C, 00000007\r\n"
                           "=== Finish ===\r\n");
            EXPECT_EQ(Form.memLog.Lines(), Paths({"0.wav"}));
        }
        ExpectIdle();
    }
}

// A copy slowed down on purpose, as from a slow disk: each piece of the entry takes a while.
TEST_F(TRunControl, TheStopQuestionComesUpWhileALargeEntryIsCopied) {
    // Eight full buffers and three bytes need at least nine pieces. At 40 ms a write that is about
    // 360 ms, plenty for a timer that looks every 5 ms.
    const std::string Large(8 * TEntryBuffer::kCapacity + 3, 'L');
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, Large).Entry(0x20, "next").Build());
    const std::string First = OutDir + "/0.wav";
    // Written under a temporary name (as where the system makes no unnamed files), so that the
    // file can be looked at while it is written.
    const std::string Writing = First + ".partial";
    // The first fault forces the named temporary file. The second makes the kernel's own copy
    // fail, so that the data goes through ordinary writes, which the third slows down; its error
    // of 0 means a delay without a failure.
    sys::InjectFaults({{sys::TCall::OpenTemporary, EOPNOTSUPP},
                       {sys::TCall::CopyFileRange, EXDEV, "0.wav"},
                       {sys::TCall::Write, 0, "0.wav", 0, std::chrono::milliseconds(40)}});
    // The button is pressed as soon as part of the entry is in its file.
    std::optional<std::uintmax_t> SizeAtQuestion;
    QTimer Presser;
    Presser.setInterval(5);
    QObject::connect(&Presser, &QTimer::timeout, [&] {
        // The file does not exist at the first ticks. With an error code file_size does not throw,
        // and the tick simply waits for the next one.
        std::error_code Error;
        const auto Size = fs::file_size(Writing, Error);
        if (Error || Size == 0) {
            return;
        }
        // Stopped before the click: the question runs its own event loop, in which further ticks
        // would press the button again.
        Presser.stop();
        AnswerNextBox(QMessageBox::Yes, [&] { SizeAtQuestion = fs::file_size(Writing); });
        Form.btnExtract.Click();
    });
    Presser.start();
    Start(PakPath, OutDir);
    // The faults outlive the run, so they are cleared before anything else touches files.
    sys::InjectFaults({});

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Стоп");
    ASSERT_TRUE(SizeAtQuestion);
    // A size short of the whole proves the question came up in the middle of the copy; the next
    // check shows that the entry was still completed after Yes.
    EXPECT_LT(*SizeAtQuestion, Large.size());
    EXPECT_EQ(ReadFile(First), Large);
    EXPECT_EQ(ListDir(OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(LogPath(OutDir)),
              "=== Start ===\r\n0.wav [00000100]: 00000118, 00800003\r\n=== Finish ===\r\n");
    ExpectIdle();
}

TEST_F(TRunControl, AnErrorMidRunShowsTheErrorBoxOverAnIdleWindow) {
    WriteEntries(3);
    fs::create_directories(OutDir + "/1.wav"); // a folder where the second file must go
    struct {
        std::string Caption;
        // False to begin with, so the check fails if the box never came up.
        bool Stopped = false;
    } SeenUnderBox;
    DuringRun([&] {
        // This inner function runs while the error box is open and records what the window behind
        // it shows.
        AnswerNextBox(QMessageBox::Ok, [&] {
            SeenUnderBox = {Form.btnExtract.Caption(), Form.Stopped()};
        });
    });
    Start(PakPath, OutDir);

    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Caption, "Quorvin");
    EXPECT_EQ(Boxes[0].Text, "Cannot create file \"" + OutDir + "/1.wav\". Is a directory.");
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Ok);
    EXPECT_EQ(SeenUnderBox.Caption, "Распаковать");
    EXPECT_TRUE(SeenUnderBox.Stopped);
    ExpectIdle();
    // A failed run leaves its log without the closing line, whereas a stopped one still gets it.
    EXPECT_FALSE(ReadFile(LogPath(OutDir)).ends_with("=== Finish ===\r\n"));

    // The next press starts a new run, which succeeds.
    fs::remove(OutDir + "/1.wav");
    Start(PakPath, OutDir);
    // Three files and the log, now that the folder in the way is gone.
    EXPECT_EQ(ListDir(OutDir).size(), 4u);
    EXPECT_EQ(Form.memLog.Lines(), Paths({"0.wav", "1.wav", "2.wav"}));
    // Boxes was not cleared, so this is still the box of the first run.
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(TRunControl, ARunThatMetDamageSaysSoOnceThenComesToRest) {
    const struct {
        const char* Name;
        std::string Archive;
        std::string Text;
    } Cases[] = {
        {"two files cut, table cut",
         [] {
             // Three records end at 256 + 3 * 12 = 292 bytes. The first claims data up to 1256,
             // and the second's offset of -7 is huge when read as unsigned, so two files are
             // incomplete; the third has no data to lose.
             std::string Bytes = TPakBuilder("SND")
                                     .Record(0x20, 256, 1000) // runs past the end
                                     .Record(0x20, -7, 4)     // top bit set
                                     .Record(0x21, 300, -1)   // no data: not damage
                                     .Count(250)
                                     .Build();
             // Four more bytes, fewer than the 12 of a record, so the table breaks off after
             // record 3 of the 250 claimed.
             return Bytes + "tail";
         }(),
         "Архив повреждён.\nНеполных файлов: 2 (данные записей выходят за конец архива).\n"
         "Таблица записей обрывается после записи 3 из 250."},
        {"table cut only", TPakBuilder("SND").Entry(0x20, "whole").Count(5).Build(),
         "Архив повреждён.\nТаблица записей обрывается после записи 1 из 5."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteFile(PakPath, Case.Archive);
        Boxes.clear();
        // The check runs under the open box: the window must be at rest before the damage is
        // reported, not just after the box is closed.
        AnswerNextBox(QMessageBox::Ok, [&] { ExpectIdle(); });
        Start(PakPath, OutDir);
        // One box, even where both files and table are cut.
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Caption, "Quorvin");
        EXPECT_EQ(Boxes[0].Text, Case.Text);
        EXPECT_EQ(Boxes[0].Icon, QMessageBox::Warning);
        EXPECT_EQ(Boxes[0].Buttons, QMessageBox::Ok);
        ExpectIdle();
    }
    // A whole archive shows nothing more than before.
    WriteEntries(2);
    Boxes.clear();
    Start(PakPath, OutDir);
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TRunControl, ANegativeCountIsRefusedByTheProgressBarBeforeAnythingIsMade) {
    WriteFile(PakPath, TPakBuilder("TEX").Count(-3).Build());
    AnswerNextBox(QMessageBox::Ok);
    Start(PakPath, OutDir);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Invalid progress bar range: maximum -3 is below minimum 0.");
    // The range is set before the output folder is made, so a refused count leaves nothing on
    // disk.
    EXPECT_FALSE(fs::exists(OutDir));
    ExpectIdle();
}

TEST_F(TRunControl, AnEmptyArchiveLeavesAnEmptyBarNotABusyOne) {
    WriteFile(PakPath, TPakBuilder("MDL").Build());
    Start(PakPath, OutDir);
    EXPECT_EQ(Form.prgInfo.Max(), 0);
    EXPECT_TRUE(Form.memLog.Lines().empty());
    ExpectIdle();
    Form.prgInfo.Refresh();
    const auto* Bar = static_cast<QProgressBar*>(Form.prgInfo.Handle());
    // A QProgressBar whose minimum and maximum are both 0 shows a moving busy indicator. The
    // widget therefore needs a range that is not empty, although the control reports a maximum of
    // 0.
    EXPECT_LT(Bar->minimum(), Bar->maximum());
    EXPECT_EQ(Bar->value(), Bar->minimum());
    EXPECT_FALSE(Bar->isTextVisible());
}

TEST_F(TRunControl, ClosingTheWindowDuringARunLetsTheRunFinishThenEnds) {
    WriteEntries(4);
    bool VisibleAfterClose = false;
    DuringRun([&] {
        Form.Close();
        // Read straight after Close, while the run is still going.
        VisibleAfterClose = Form.Visible() || !static_cast<QWidget*>(Form.Handle())->isHidden();
    });
    // The other runs here do without showing the window; this one needs it visible for closing to
    // mean anything.
    Form.Show();
    Start(PakPath, OutDir);
    EXPECT_TRUE(VisibleAfterClose);
    EXPECT_EQ(ListDir(OutDir).size(), 5u);
    EXPECT_TRUE(ReadFile(LogPath(OutDir)).ends_with("=== Finish ===\r\n"));
    // The close request was kept until the run had written its four files and finished the log.
    EXPECT_TRUE(Application->Terminated());
    ExpectIdle();
}

} // namespace
} // namespace quorvin::test
