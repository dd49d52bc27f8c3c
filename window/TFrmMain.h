#pragma once

// The main window. It is also the host of the unpacking run: the run's operations are its own,
// and the run reports to it through ShowError, ResetProgress and ShowProgress.

#include "archive/TPakUnpacker.h"
#include "desktop/TForm.h"

#include <chrono>
#include <string>
#include <vector>

namespace quorvin {

class TFrmMain final : public TForm, public TPakUnpacker {
public:
    // What the unpack button does when pressed: start a run, ask to stop it, or nothing while a
    // run that was asked to stop finishes its entry.
    enum class TRunState { Idle, Running, Stopping };

    TFrmMain();

    TGroupBox& grpFile;
    TLabel& lblPAK;
    TEdit& edtPak;
    TButton& btnPak;
    TLabel& lblExt;
    TEdit& edtExt;
    TButton& btnExt;
    TGroupBox& grpCom;
    TButton& btnExtract;
    TStatusBar& stsInfo;
    TProgressBar& prgInfo;
    TGroupBox& grpLog;
    TMemo& memLog;
    TOpenDialog& dlgOpen;

    void FormCreate(TComponent* Sender);
    void btnExtractClick(TComponent* Sender);
    void btnPakClick(TComponent* Sender);
    void btnExtClick(TComponent* Sender);
    void FormDropFiles(TControl* Target, const std::vector<std::string>& Paths);

    // Fills the path boxes from the command line; an empty text leaves its box as it is.
    void FillPaths(const std::string& PakFile, const std::string& Folder);

    bool Stopped() const { return FStopped; }
    TRunState RunState() const { return FRunState; }

protected:
    void ShowError(const std::string& Msg) override;
    void ResetProgress(std::int32_t Max) override;
    void ShowProgress(std::int32_t Index, const std::string& Path) override;
    void LetEventsRun() override;
    void ShowLeftoversRemoved(const std::vector<std::string>& Paths) override;

private:
    void StartRun();
    void AskToStop();
    // The run ends after the entry on show.
    void StopRun();
    void ReturnToIdle();
    // After a run that met damage: how many files are incomplete, and whether the table ended
    // early.
    void ShowDamage();
    void RunEventsWhenDue();

    // FStopped is what the run reads; this is what the window shows and does.
    TRunState FRunState = TRunState::Idle;
    // When the run last let pending events run.
    std::chrono::steady_clock::time_point FEventsRan;
};

} // namespace quorvin
