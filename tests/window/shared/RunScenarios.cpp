#include "tests/window/shared/RunScenarios.h"

#include "archive/ExtractLog.h"
#include "desktop/TApplication.h"
#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TEntryBuffer.h"
#include "runtime/TemporaryFiles.h"
#include "tools/PakBuilder.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace quorvin::test {

namespace fs = std::filesystem;

void TRunScene::Start(const std::string& Archive, const std::string& Dir) {
    Form.edtPak.SetText(Archive);
    Form.edtExt.SetText(Dir);
    Form.btnExtract.Click();
}

void TRunScene::WriteEntries(int Count) const {
    TPakBuilder Builder("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "entry " + std::to_string(i));
    }
    WriteFile(PakPath, Builder.Build());
}

std::string TRunScene::Out(const std::string& Name) const {
    return OutDir + PathDelim + Name;
}

std::vector<std::string> TRunScene::Outs(std::initializer_list<const char*> Names) const {
    std::vector<std::string> Result;
    for (const char* Name : Names) {
        Result.push_back(Out(Name));
    }
    return Result;
}

void TRunScene::ExpectIdle() const {
    EXPECT_EQ(Form.btnExtract.Caption(), "Распаковать");
    EXPECT_EQ(Form.prgInfo.Position(), 0);
    EXPECT_EQ(Form.stsInfo.SimpleText(), "");
    EXPECT_TRUE(Form.Stopped());
    EXPECT_EQ(Form.RunState(), TFrmMain::TRunState::Idle);
}

namespace {

// An entry of eight buffers and a bit: copied in nine pieces.
const std::string kLarge(8 * TEntryBuffer::kCapacity + 3, 'L');

// The copy of one output file slowed down on purpose, as onto a slow disk: each piece of it takes
// a while, and it goes through the run's buffer on every system. The file is written under its
// temporary name (as where the system makes no unnamed files), so that it can be looked at while
// it is written: WritingSize tells how much of it is there.
class TSlowCopy {
public:
    explicit TSlowCopy(const std::string& Name) {
        sys::InjectFaults({{sys::TCall::OpenTemporary, EOPNOTSUPP},
                           {sys::TCall::CopyFileRange, EXDEV, Name},
                           {sys::TCall::Write, 0, Name, 0, std::chrono::milliseconds(40)}});
    }
    TSlowCopy(const TSlowCopy&) = delete;
    TSlowCopy& operator=(const TSlowCopy&) = delete;
    ~TSlowCopy() { sys::InjectFaults({}); }
};

// How much of the file Path, slowed down by TSlowCopy, is in its temporary file; 0 while there is
// none.
std::uintmax_t WritingSize(const std::string& Path) {
    const fs::path Name = FsPath(Path);
    const std::string Prefix = "." + Utf8Path(Name.filename()) + ".";
    std::error_code Error;
    for (const auto& Item : fs::directory_iterator(Name.parent_path(), Error)) {
        const std::string Seen = Utf8Path(Item.path().filename());
        if (IsTemporaryName(Seen) && Seen.starts_with(Prefix)) {
            const auto Size = fs::file_size(Item.path(), Error);
            return Error ? 0 : Size;
        }
    }
    return 0;
}

void ExpectBox(const TMessageBoxSeen& Box, const TMessageBoxSeen& Expected) {
    EXPECT_EQ(Box.Caption, Expected.Caption);
    EXPECT_EQ(Box.Text, Expected.Text);
    EXPECT_EQ(Box.Icon, Expected.Icon);
    EXPECT_EQ(Box.Buttons, Expected.Buttons);
}

const TMessageBoxSeen kStopQuestion{"Стоп", "Вы уверены, что хотите прервать распаковку?",
                                    TMsgIcon::None, TMsgButtons::YesNo};

void ARunFillsTheFolderAndTheListThenComesToRest(TRunScene& S) {
    WriteFile(S.PakPath, TPakBuilder("SND").Entry(0x20, "a").Empty().Entry(0x21, "c").Build());
    std::vector<std::string> CaptionsSeen;
    S.Driver.DuringRun([&] { CaptionsSeen.push_back(S.Form.btnExtract.Caption()); });
    S.Start(S.PakPath, S.OutDir);

    EXPECT_EQ(CaptionsSeen, std::vector<std::string>{"Прервать"});
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "2.mp3", "Extract.log"}));
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)), "=== Start ===\r\n"
                                           "0.wav [00000100]: 00000124, 00000001\r\n"
                                           "2.mp3 [00000118]: 00000125, 00000001\r\n"
                                           "=== Finish ===\r\n");
    EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav", "2.mp3"}));
    EXPECT_EQ(S.Form.prgInfo.Max(), 3);
    S.ExpectIdle();
    EXPECT_TRUE(S.Driver.Boxes.empty());
}

// The temporary files that killed runs left in the folder are removed as the run begins, and the
// list names each before the files written.
void ARunListsTheTemporaryFilesItRemoved(TRunScene& S) {
    WriteFile(S.PakPath, TPakBuilder("SND").Entry(0x20, "a").Build());
    fs::create_directories(FsPath(S.OutDir));
    const std::vector<std::string> Left = {S.Out(".0.wav.quorvin-k1lled00"),
                                           S.Out(".7.wav.quorvin-k1lled01")};
    for (const std::string& Path : Left) {
        WriteLeftover(Path, "a killed run's");
    }
    S.Start(S.PakPath, S.OutDir);

    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
    const std::string Said = "Удалён временный файл, оставшийся от прерванного запуска: ";
    EXPECT_EQ(S.Form.memLog.Lines(),
              (std::vector<std::string>{Said + Left[0], Said + Left[1], S.Out("0.wav")}));
    S.ExpectIdle();
    EXPECT_TRUE(S.Driver.Boxes.empty());
}

void TheExpectedFailuresShowTheirMessage(TRunScene& S) {
    WriteFile(S.Temp / "other.pak", TPakBuilder("ZIP").Build());
    const struct {
        std::string Archive, Message;
    } Cases[] = {
        {"", "Файл указан неверно []"},
        {S.Temp / "other.pak", "Данный тип PAK-файлов не поддерживается :("},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        S.Driver.Boxes.clear();
        S.Driver.AnswerNextBox(TModalResult::Ok);
        S.Start(Case.Archive, "");
        ASSERT_EQ(S.Driver.Boxes.size(), 1u);
        ExpectBox(S.Driver.Boxes[0], {"Ошибка", Case.Message, TMsgIcon::None, TMsgButtons::Ok});
        EXPECT_TRUE(S.Form.memLog.Lines().empty()); // the help text is gone
        S.ExpectIdle();
    }
}

void AStopAnsweredNoChangesNothingAndYesEndsAfterTheEntryShown(TRunScene& S) {
    S.WriteEntries(5);
    for (const auto Answer : {TModalResult::No, TModalResult::Yes}) {
        SCOPED_TRACE(Answer == TModalResult::Yes ? "Yes" : "No");
        fs::remove_all(FsPath(S.OutDir));
        S.Driver.Boxes.clear();
        // The button is pressed again while entry 0 is shown.
        S.Driver.DuringRun([&] {
            S.Driver.AnswerNextBox(Answer);
            S.Form.btnExtract.Click();
        });
        S.Start(S.PakPath, S.OutDir);

        ASSERT_EQ(S.Driver.Boxes.size(), 1u);
        ExpectBox(S.Driver.Boxes[0], kStopQuestion);
        const std::string Log = ReadFile(LogPath(S.OutDir));
        EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
        if (Answer == TModalResult::No) {
            EXPECT_EQ(ListDir(S.OutDir).size(), 6u);
            EXPECT_EQ(S.Form.memLog.Lines().size(), 5u);
        } else {
            EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
            EXPECT_EQ(Log, "=== Start ===\r\n0.wav [00000100]: 0000013C, 00000007\r\n"
                           "=== Finish ===\r\n");
            EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav"}));
        }
        S.ExpectIdle();
    }
}

void TheStopQuestionComesUpWhileALargeEntryIsCopied(TRunScene& S) {
    WriteFile(S.PakPath, TPakBuilder("SND").Entry(0x20, kLarge).Entry(0x20, "next").Build());
    const std::string First = S.Out("0.wav");
    const TSlowCopy Slow("0.wav");
    // The button is pressed as soon as part of the entry is in its file.
    std::optional<std::uintmax_t> SizeAtQuestion;
    S.Driver.Poll([&] {
        if (WritingSize(First) == 0) {
            return false;
        }
        S.Driver.AnswerNextBox(TModalResult::Yes, [&] { SizeAtQuestion = WritingSize(First); });
        S.Form.btnExtract.Click();
        return true;
    });
    S.Start(S.PakPath, S.OutDir);

    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    ExpectBox(S.Driver.Boxes[0], kStopQuestion);
    ASSERT_TRUE(SizeAtQuestion);
    EXPECT_LT(*SizeAtQuestion, kLarge.size());
    EXPECT_EQ(ReadFile(First), kLarge);
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)),
              "=== Start ===\r\n0.wav [00000100]: 00000118, 00800003\r\n=== Finish ===\r\n");
    S.ExpectIdle();
}

// Once Yes was answered, the entry on show is still being written and the window still runs its
// events: a press then starts nothing and asks nothing, whatever archive the box names by then.
void APressWhileAStopIsUnderWayStartsNothing(TRunScene& S) {
    const std::string Other = S.Temp / "other.pak";
    WriteFile(Other, TPakBuilder("SND").Entry(0x21, "other").Build());
    WriteFile(S.PakPath, TPakBuilder("SND").Entry(0x20, kLarge).Entry(0x20, "next").Build());
    const std::string First = S.Out("0.wav");
    const struct {
        const char* Name;
        std::string Archive;
    } Cases[] = {{"the same archive", S.PakPath}, {"another archive", Other}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        fs::remove_all(FsPath(S.OutDir));
        S.Driver.Boxes.clear();
        struct {
            std::uintmax_t Size = 0;
            std::string Caption;
        } AtSecondPress;
        const TSlowCopy Slow("0.wav");
        S.Driver.Poll([&] {
            if (WritingSize(First) == 0) {
                return false;
            }
            S.Driver.AnswerNextBox(TModalResult::Yes);
            S.Form.btnExtract.Click();
            S.Driver.DuringRun([&] {
                // Whatever box might come now is answered, so that it shows among Boxes.
                S.Driver.AnswerNextBox(TModalResult::Ok);
                S.Form.edtPak.SetText(Case.Archive);
                S.Form.btnExtract.Click();
                AtSecondPress = {WritingSize(First), S.Form.btnExtract.Caption()};
            });
            return true;
        });
        S.Start(S.PakPath, S.OutDir);
        S.Driver.StopWaiting();

        // The stop question, and nothing after it.
        EXPECT_EQ(S.Driver.Boxes.size(), 1u);
        if (!S.Driver.Boxes.empty()) {
            ExpectBox(S.Driver.Boxes[0], kStopQuestion);
        }
        EXPECT_GT(AtSecondPress.Size, 0u);
        EXPECT_LT(AtSecondPress.Size, kLarge.size());
        EXPECT_EQ(AtSecondPress.Caption, "Прервать");
        EXPECT_EQ(ReadFile(First), kLarge);
        EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
        EXPECT_EQ(ReadFile(LogPath(S.OutDir)),
                  "=== Start ===\r\n0.wav [00000100]: 00000118, 00800003\r\n=== Finish ===\r\n");
        EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav"}));
        // The box took the typing; the run kept the archive it started with.
        EXPECT_EQ(S.Form.edtPak.Text(), Case.Archive);
        S.ExpectIdle();
    }
}

void AnErrorMidRunShowsTheErrorBoxOverAnIdleWindow(TRunScene& S) {
    S.WriteEntries(3);
    fs::create_directories(FsPath(S.Out("1.wav"))); // a folder where the second file must go
    struct {
        std::string Caption;
        bool Stopped = false;
    } SeenUnderBox;
    S.Driver.DuringRun([&] {
        S.Driver.AnswerNextBox(TModalResult::Ok, [&] {
            SeenUnderBox = {S.Form.btnExtract.Caption(), S.Form.Stopped()};
        });
    });
    S.Start(S.PakPath, S.OutDir);

    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    ExpectBox(S.Driver.Boxes[0],
              {"Quorvin", "Cannot create file \"" + S.Out("1.wav") + "\". Is a directory.",
               TMsgIcon::Error, TMsgButtons::Ok});
    EXPECT_EQ(SeenUnderBox.Caption, "Распаковать");
    EXPECT_TRUE(SeenUnderBox.Stopped);
    S.ExpectIdle();
    EXPECT_FALSE(ReadFile(LogPath(S.OutDir)).ends_with("=== Finish ===\r\n"));

    // The next press starts a new run, which succeeds.
    fs::remove(FsPath(S.Out("1.wav")));
    S.Start(S.PakPath, S.OutDir);
    EXPECT_EQ(ListDir(S.OutDir).size(), 4u);
    EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav", "1.wav", "2.wav"}));
    EXPECT_EQ(S.Driver.Boxes.size(), 1u);
}

void ARunThatMetDamageSaysSoOnceThenComesToRest(TRunScene& S) {
    const struct {
        const char* Name;
        std::string Archive;
        std::string Text;
    } Cases[] = {
        {"two files cut, table cut",
         [] {
             std::string Bytes = TPakBuilder("SND")
                                     .Record(0x20, 256, 1000) // runs past the end
                                     .Record(0x20, -7, 4)     // top bit set
                                     .Record(0x21, 300, -1)   // no data: not damage
                                     .Count(250)
                                     .Build();
             return Bytes + "tail";
         }(),
         "Архив повреждён.\nНеполных файлов: 2 (данные записей выходят за конец архива).\n"
         "Таблица записей обрывается после записи 3 из 250."},
        {"table cut only", TPakBuilder("SND").Entry(0x20, "whole").Count(5).Build(),
         "Архив повреждён.\nТаблица записей обрывается после записи 1 из 5."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteFile(S.PakPath, Case.Archive);
        S.Driver.Boxes.clear();
        S.Driver.AnswerNextBox(TModalResult::Ok, [&] { S.ExpectIdle(); });
        S.Start(S.PakPath, S.OutDir);
        ASSERT_EQ(S.Driver.Boxes.size(), 1u);
        ExpectBox(S.Driver.Boxes[0], {"Quorvin", Case.Text, TMsgIcon::Warning, TMsgButtons::Ok});
        S.ExpectIdle();
    }
    // A whole archive shows nothing more than before.
    S.WriteEntries(2);
    S.Driver.Boxes.clear();
    S.Start(S.PakPath, S.OutDir);
    EXPECT_TRUE(S.Driver.Boxes.empty());
}

void ANegativeCountIsRefusedByTheProgressBarBeforeAnythingIsMade(TRunScene& S) {
    WriteFile(S.PakPath, TPakBuilder("TEX").Count(-3).Build());
    S.Driver.AnswerNextBox(TModalResult::Ok);
    S.Start(S.PakPath, S.OutDir);
    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    EXPECT_EQ(S.Driver.Boxes[0].Text, "Invalid progress bar range: maximum -3 is below minimum 0.");
    EXPECT_FALSE(fs::exists(FsPath(S.OutDir)));
    S.ExpectIdle();
}

// A close of the window during a run asks the application to end, and tells the run nothing: the
// window stays on the screen, the run goes on to its end (or to a stop asked with the button),
// the window comes to rest, a box of that run shows over it and waits for its answer, and only
// then does the message loop end. Steps tells what happened in what order: "closed", "box",
// "run returned" (the press that started the run) and "loop ended".
struct TWindowSeen {
    bool Visible = false;
    bool Stopped = false;
    TFrmMain::TRunState State = TFrmMain::TRunState::Idle;
};

struct TClosedRun {
    std::vector<std::string> Steps;
    std::optional<TWindowSeen> AfterClose;
    // While the box that the run showed was up.
    std::optional<TWindowSeen> AtBox;
};

TWindowSeen SeeWindow(const TRunScene& S) {
    return {S.Form.Visible(), S.Form.Stopped(), S.Form.RunState()};
}

void ExpectOnScreen(const std::optional<TWindowSeen>& Seen, bool Stopped,
                    TFrmMain::TRunState State) {
    ASSERT_TRUE(Seen);
    EXPECT_TRUE(Seen->Visible);
    EXPECT_EQ(Seen->Stopped, Stopped);
    EXPECT_EQ(Seen->State, State);
}

void ExpectRunningOnScreen(const std::optional<TWindowSeen>& Seen) {
    ExpectOnScreen(Seen, false, TFrmMain::TRunState::Running);
}

// The window is closed while entry 0 is shown; AfterClose runs right after, within that entry
// still (it arranges what the user does next).
TClosedRun CloseDuringARun(TRunScene& S, const std::function<void(TClosedRun&)>& AfterClose) {
    TClosedRun Run;
    S.Driver.RunMessageLoop([&] {
        S.Driver.DuringRun([&] {
            S.Form.Close();
            Run.Steps.push_back("closed");
            Run.AfterClose = SeeWindow(S);
            AfterClose(Run);
        });
        S.Form.Show();
        S.Start(S.PakPath, S.OutDir);
        Run.Steps.push_back("run returned");
    });
    Run.Steps.push_back("loop ended");
    S.Driver.StopWaiting();

    ExpectRunningOnScreen(Run.AfterClose);
    EXPECT_TRUE(Application->Terminated());
    S.ExpectIdle();
    return Run;
}

// Files one, a large one copied slowly, and a last one.
std::string SlowArchive() {
    return TPakBuilder("SND").Entry(0x20, "one").Entry(0x20, kLarge).Entry(0x20, "last").Build();
}

// Runs Then once part of the large entry is in its file, and tells what the window was like then.
void WhileTheLargeEntryIsCopied(TRunScene& S, std::optional<TWindowSeen>& Seen,
                                std::function<void()> Then) {
    S.Driver.Poll([&S, &Seen, Then = std::move(Then)] {
        if (WritingSize(S.Out("1.wav")) == 0) {
            return false;
        }
        Seen = SeeWindow(S);
        Then();
        return true;
    });
}

// A second close changes nothing more: the run still goes on to its end.
void ClosingTheWindowDuringARunLetsItGoOnToItsEnd(TRunScene& S) {
    WriteFile(S.PakPath, SlowArchive());
    const TSlowCopy Slow("1.wav");
    std::optional<TWindowSeen> AtSecondClose, AfterSecondClose;
    const TClosedRun Run = CloseDuringARun(S, [&](TClosedRun& Closed) {
        WhileTheLargeEntryIsCopied(S, AtSecondClose, [&] {
            S.Form.Close();
            Closed.Steps.push_back("closed");
            AfterSecondClose = SeeWindow(S);
        });
    });

    ExpectRunningOnScreen(AtSecondClose);
    ExpectRunningOnScreen(AfterSecondClose);
    EXPECT_EQ(Run.Steps,
              (std::vector<std::string>{"closed", "closed", "run returned", "loop ended"}));
    EXPECT_TRUE(S.Driver.Boxes.empty());
    EXPECT_EQ(ListDir(S.OutDir),
              (std::vector<std::string>{"0.wav", "1.wav", "2.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(S.Out("1.wav")), kLarge);
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)), "=== Start ===\r\n"
                                           "0.wav [00000100]: 00000124, 00000003\r\n"
                                           "1.wav [0000010C]: 00000127, 00800003\r\n"
                                           "2.wav [00000118]: 0080012A, 00000004\r\n"
                                           "=== Finish ===\r\n");
    EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav", "1.wav", "2.wav"}));
}

// After the close, the button still asks whether to stop, and Yes still ends the run after the
// entry on show.
void ClosingTheWindowDuringARunLeavesTheStopToTheButton(TRunScene& S) {
    WriteFile(S.PakPath, SlowArchive());
    const TSlowCopy Slow("1.wav");
    std::optional<TWindowSeen> AtPress;
    const TClosedRun Run = CloseDuringARun(S, [&](TClosedRun& Closed) {
        WhileTheLargeEntryIsCopied(S, AtPress, [&] {
            S.Driver.AnswerNextBox(TModalResult::Yes, [&] {
                Closed.Steps.push_back("box");
                Closed.AtBox = SeeWindow(S);
            });
            S.Form.btnExtract.Click();
        });
    });

    ExpectRunningOnScreen(AtPress);
    ExpectRunningOnScreen(Run.AtBox);
    EXPECT_EQ(Run.Steps, (std::vector<std::string>{"closed", "box", "run returned", "loop ended"}));
    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    ExpectBox(S.Driver.Boxes[0], kStopQuestion);
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "1.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(S.Out("1.wav")), kLarge);
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)), "=== Start ===\r\n"
                                           "0.wav [00000100]: 00000124, 00000003\r\n"
                                           "1.wav [0000010C]: 00000127, 00800003\r\n"
                                           "=== Finish ===\r\n");
    EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav", "1.wav"}));
}

// The box the run shows at its end, over the window at rest, is answered before the program ends.
void CloseAndAnswerTheBox(TRunScene& S) {
    const TClosedRun Run = CloseDuringARun(S, [&](TClosedRun& Closed) {
        S.Driver.AnswerNextBox(TModalResult::Ok, [&] {
            Closed.Steps.push_back("box");
            Closed.AtBox = SeeWindow(S);
        });
    });
    ExpectOnScreen(Run.AtBox, true, TFrmMain::TRunState::Idle);
    EXPECT_EQ(Run.Steps, (std::vector<std::string>{"closed", "box", "run returned", "loop ended"}));
}

void ClosingTheWindowDuringARunStillShowsItsDamage(TRunScene& S) {
    WriteFile(S.PakPath, TPakBuilder("SND").Record(0x20, 256, 1000).Entry(0x20, "two").Build());
    CloseAndAnswerTheBox(S);

    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    ExpectBox(S.Driver.Boxes[0],
              {"Quorvin",
               "Архив повреждён.\nНеполных файлов: 1 (данные записей выходят за конец архива).",
               TMsgIcon::Warning, TMsgButtons::Ok});
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "1.wav", "Extract.log"}));
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)), "=== Start ===\r\n"
                                           "0.wav [00000100]: 00000100, 000003E8\r\n"
                                           "1.wav [0000010C]: 00000118, 00000003\r\n"
                                           "=== Finish ===\r\n");
}

void ClosingTheWindowDuringARunStillShowsItsError(TRunScene& S) {
    S.WriteEntries(3);
    fs::create_directories(FsPath(S.Out("1.wav"))); // a folder where the second file must go
    CloseAndAnswerTheBox(S);

    ASSERT_EQ(S.Driver.Boxes.size(), 1u);
    ExpectBox(S.Driver.Boxes[0],
              {"Quorvin", "Cannot create file \"" + S.Out("1.wav") + "\". Is a directory.",
               TMsgIcon::Error, TMsgButtons::Ok});
    EXPECT_EQ(ReadFile(LogPath(S.OutDir)),
              "=== Start ===\r\n0.wav [00000100]: 00000124, 00000007\r\n");
}

// Each "..." button brings up its chooser; what is picked there fills the box beside it, a cancel
// leaves the box as it was, and a run then goes from what the boxes hold.
void TheChoosersFillTheirBoxesAndCancelLeavesThem(TRunScene& S) {
    S.WriteEntries(2);
    fs::create_directories(FsPath(S.OutDir));
    S.Form.edtPak.SetText("typed");
    S.Form.edtExt.SetText("typed");
    const struct {
        const char* Name;
        TButton& Button;
        TChooser Chooser;
        std::string Answer;
        std::string PakText, ExtText;
    } Cases[] = {
        {"an archive picked", S.Form.btnPak, TChooser::File, S.PakPath, S.PakPath, "typed"},
        {"the file chooser cancelled", S.Form.btnPak, TChooser::File, "", S.PakPath, "typed"},
        {"a folder picked", S.Form.btnExt, TChooser::Folder, S.OutDir, S.PakPath, S.OutDir},
        {"the folder chooser cancelled", S.Form.btnExt, TChooser::Folder, "", S.PakPath, S.OutDir},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        S.Driver.Choosers.clear();
        S.Driver.AnswerNextChooser(Case.Answer);
        Case.Button.Click();
        EXPECT_EQ(S.Driver.Choosers, std::vector<TChooser>{Case.Chooser});
        EXPECT_EQ(S.Form.edtPak.Text(), Case.PakText);
        EXPECT_EQ(S.Form.edtExt.Text(), Case.ExtText);
        EXPECT_TRUE(S.Form.Stopped());
    }
    S.Form.btnExtract.Click();
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "1.wav", "Extract.log"}));
    EXPECT_EQ(S.Form.memLog.Lines(), S.Outs({"0.wav", "1.wav"}));
    EXPECT_TRUE(S.Driver.Boxes.empty());
}

// Dropped onto one of the two boxes, the first path fills that box; dropped elsewhere, a file goes
// to the archive's box and a folder to the output's. A drop starts no run; a run then goes from
// what was dropped.
void ADropFillsTheBoxesAndStartsNothing(TRunScene& S) {
    S.Form.Show(); // a window on the screen, where a drop comes
    S.WriteEntries(1);
    fs::create_directories(FsPath(S.OutDir));
    const struct {
        const char* Name;
        const TControl& Onto;
        std::vector<std::string> Paths;
        std::string PakText, ExtText;
    } Cases[] = {
        {"a file onto the list", S.Form.memLog, {S.PakPath}, S.PakPath, "typed"},
        {"a folder onto the list", S.Form.memLog, {S.OutDir}, "typed", S.OutDir},
        {"a file onto the folder's box", S.Form.edtExt, {S.PakPath}, "typed", S.PakPath},
        {"a folder onto the archive's box", S.Form.edtPak, {S.OutDir}, S.OutDir, "typed"},
        {"a folder and a file onto a label",
         S.Form.lblPAK,
         {S.OutDir, S.PakPath},
         S.PakPath,
         S.OutDir},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        S.Form.edtPak.SetText("typed");
        S.Form.edtExt.SetText("typed");
        S.Driver.DropFiles(Case.Onto, Case.Paths);
        EXPECT_EQ(S.Form.edtPak.Text(), Case.PakText);
        EXPECT_EQ(S.Form.edtExt.Text(), Case.ExtText);
        EXPECT_TRUE(S.Form.Stopped());
        EXPECT_FALSE(fs::exists(FsPath(LogPath(S.OutDir))));
    }
    S.Form.btnExtract.Click();
    EXPECT_EQ(ListDir(S.OutDir), (std::vector<std::string>{"0.wav", "Extract.log"}));
    EXPECT_TRUE(S.Driver.Boxes.empty());
}

constexpr TRunScenario kScenarios[] = {
    {"TheChoosersFillTheirBoxesAndCancelLeavesThem", TheChoosersFillTheirBoxesAndCancelLeavesThem},
    {"ADropFillsTheBoxesAndStartsNothing", ADropFillsTheBoxesAndStartsNothing},
    {"ARunFillsTheFolderAndTheListThenComesToRest", ARunFillsTheFolderAndTheListThenComesToRest},
    {"ARunListsTheTemporaryFilesItRemoved", ARunListsTheTemporaryFilesItRemoved},
    {"TheExpectedFailuresShowTheirMessage", TheExpectedFailuresShowTheirMessage},
    {"AStopAnsweredNoChangesNothingAndYesEndsAfterTheEntryShown",
     AStopAnsweredNoChangesNothingAndYesEndsAfterTheEntryShown},
    {"TheStopQuestionComesUpWhileALargeEntryIsCopied",
     TheStopQuestionComesUpWhileALargeEntryIsCopied},
    {"APressWhileAStopIsUnderWayStartsNothing", APressWhileAStopIsUnderWayStartsNothing},
    {"AnErrorMidRunShowsTheErrorBoxOverAnIdleWindow",
     AnErrorMidRunShowsTheErrorBoxOverAnIdleWindow},
    {"ARunThatMetDamageSaysSoOnceThenComesToRest", ARunThatMetDamageSaysSoOnceThenComesToRest},
    {"ANegativeCountIsRefusedByTheProgressBarBeforeAnythingIsMade",
     ANegativeCountIsRefusedByTheProgressBarBeforeAnythingIsMade},
    // The application ends in each of these: a test program plays each in a process, or with an
    // application, of its own.
    {"ClosingTheWindowDuringARunLetsItGoOnToItsEnd", ClosingTheWindowDuringARunLetsItGoOnToItsEnd},
    {"ClosingTheWindowDuringARunLeavesTheStopToTheButton",
     ClosingTheWindowDuringARunLeavesTheStopToTheButton},
    {"ClosingTheWindowDuringARunStillShowsItsDamage",
     ClosingTheWindowDuringARunStillShowsItsDamage},
    {"ClosingTheWindowDuringARunStillShowsItsError", ClosingTheWindowDuringARunStillShowsItsError},
};

} // namespace

std::span<const TRunScenario> RunScenarios() {
    return kScenarios;
}

} // namespace quorvin::test
