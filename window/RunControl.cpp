// The unpack button, and the window's side of a run: progress, the stop question, errors.

#include "desktop/TApplication.h"
#include "runtime/NumberText.h"
#include "window/TFrmMain.h"

namespace quorvin {

namespace {

constexpr const char* kIdleCaption = "Распаковать";
constexpr const char* kRunningCaption = "Прервать";

// How often a run lets pending events run, at most: far quicker than anyone can press a button
// twice, and seldom enough that a run of small entries spends next to nothing on it (each pass
// asks the system for new input, which costs as much as a tenth of an entry).
constexpr auto kEventInterval = std::chrono::milliseconds(10);

} // namespace

// The press arrives nested inside the run while one is going (the run lets events run between
// entries and between the pieces of a large one). Once a stop was asked for, the press does
// nothing until the run has ended: its entry is still being written, and a run started now would
// run inside it.
//
// A close of the window during a run is no stop: the application holds its request to end until
// this handler has returned, and the run goes on to its end, or to a stop asked for here, which
// still asks.
void TFrmMain::btnExtractClick(TComponent*) {
    switch (FRunState) {
    case TRunState::Idle:
        StartRun();
        break;
    case TRunState::Running:
        AskToStop();
        break;
    case TRunState::Stopping:
        break;
    }
}

void TFrmMain::StartRun() {
    FRunState = TRunState::Running;
    FStopped = false;
    memLog.Clear();
    btnExtract.SetCaption(kRunningCaption);
    const std::string Dir = edtExt.Text();
    const std::string PakFile = edtPak.Text();
    FEventsRan = {}; // the first entry lets events run at once
    try {
        Unpack(PakFile, Dir);
    } catch (...) {
        // The window is idle again before the error box shows, so that the next press starts
        // a run instead of asking to stop one that has ended.
        ReturnToIdle();
        throw;
    }
    ReturnToIdle();
    if (Damage().Any()) {
        ShowDamage();
    }
}

void TFrmMain::ShowDamage() {
    std::string Text = "Архив повреждён.";
    if (Damage().IncompleteFiles > 0) {
        Text += "\nНеполных файлов: " + IntToStr(Damage().IncompleteFiles) +
                " (данные записей выходят за конец архива).";
    }
    if (Damage().TableEndsAfter >= 0) {
        Text += "\nТаблица записей обрывается после записи " + IntToStr(Damage().TableEndsAfter) +
                " из " + IntToStr(FFileCount) + ".";
    }
    Application->MessageBox(Text, Application->Title(), TMsgButtons::Ok, TMsgIcon::Warning);
}

void TFrmMain::ReturnToIdle() {
    btnExtract.SetCaption(kIdleCaption);
    prgInfo.SetPosition(0);
    stsInfo.SetSimpleText("");
    FStopped = true;
    FRunState = TRunState::Idle;
    // The window comes to rest all at once: the list's last lines, the empty bar and the empty
    // status line show now, not with the next batch of screen updates.
    memLog.Refresh();
    prgInfo.Refresh();
    stsInfo.Refresh();
}

void TFrmMain::AskToStop() {
    if (Application->MessageBox("Вы уверены, что хотите прервать распаковку?", "Стоп",
                                TMsgButtons::YesNo, TMsgIcon::None) == TModalResult::Yes) {
        StopRun();
    }
}

void TFrmMain::StopRun() {
    if (FRunState == TRunState::Running) {
        FStopped = true;
        FRunState = TRunState::Stopping;
    }
}

void TFrmMain::ShowError(const std::string& Msg) {
    Application->MessageBox(Msg, "Ошибка", TMsgButtons::Ok, TMsgIcon::None);
}

void TFrmMain::ResetProgress(std::int32_t Max) {
    prgInfo.SetPosition(0);
    prgInfo.SetMax(Max);
}

void TFrmMain::ShowProgress(std::int32_t Index, const std::string& Path) {
    prgInfo.SetPosition(Index);
    stsInfo.SetSimpleText(Path);
    memLog.AddLine(Path);
    RunEventsWhenDue();
}

// Listed with the files of the run, so that a file gone from the folder is accounted for.
void TFrmMain::ShowLeftoversRemoved(const std::vector<std::string>& Paths) {
    for (const std::string& Path : Paths) {
        memLog.AddLine("Удалён временный файл, оставшийся от прерванного запуска: " + Path);
    }
}

void TFrmMain::LetEventsRun() {
    RunEventsWhenDue();
}

// Between entries, and between the pieces of a large one, the window runs its pending events
// (it repaints, and a press of the button asks the stop question) once kEventInterval has gone
// by since they last ran.
void TFrmMain::RunEventsWhenDue() {
    if (std::chrono::steady_clock::now() - FEventsRan < kEventInterval) {
        return;
    }
    Application->ProcessMessages();
    FEventsRan = std::chrono::steady_clock::now();
}

} // namespace quorvin
