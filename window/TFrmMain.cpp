/*
 * Ties the window's members to the components described in kFrmMainDef and its event names to the
 * methods that handle them.
 */
#include "window/TFrmMain.h"

#include "window/FrmMainDef.h"

namespace quorvin {

// TForm is built from the definition before any member, so the components can be looked up here by
// name.
TFrmMain::TFrmMain()
    : TForm(kFrmMainDef), grpFile(Find<TGroupBox>("grpFile")), lblPAK(Find<TLabel>("lblPAK")),
      edtPak(Find<TEdit>("edtPak")), btnPak(Find<TButton>("btnPak")),
      lblExt(Find<TLabel>("lblExt")), edtExt(Find<TEdit>("edtExt")),
      btnExt(Find<TButton>("btnExt")), grpCom(Find<TGroupBox>("grpCom")),
      btnExtract(Find<TButton>("btnExtract")), stsInfo(Find<TStatusBar>("stsInfo")),
      prgInfo(Find<TProgressBar>("prgInfo")), grpLog(Find<TGroupBox>("grpLog")),
      memLog(Find<TMemo>("memLog")), dlgOpen(Find<TOpenDialog>("dlgOpen")) {
    // Each key must match an OnCreate or OnClick string in the definition.
    ConnectEvents({
        {"FormCreate", [this](TComponent* Sender) { FormCreate(Sender); }},
        {"btnExtractClick", [this](TComponent* Sender) { btnExtractClick(Sender); }},
        {"btnPakClick", [this](TComponent* Sender) { btnPakClick(Sender); }},
        {"btnExtClick", [this](TComponent* Sender) { btnExtClick(Sender); }},
    });
    AcceptFiles([this](TControl* Target, const std::vector<std::string>& Paths) {
        FormDropFiles(Target, Paths);
    });
}

// Starts in the same resting state that ReturnToIdle restores, so the first press of btnExtract
// starts a run.
void TFrmMain::FormCreate(TComponent*) {
    FStopped = true;
    FRunState = TRunState::Idle;
}

} // namespace quorvin
