// The two "..." buttons, which fill the path boxes from the choosers.

#include "desktop/TApplication.h"
#include "window/TFrmMain.h"

namespace quorvin {

void TFrmMain::btnPakClick(TComponent*) {
    if (dlgOpen.Execute()) {
        edtPak.SetText(dlgOpen.FileName);
    }
}

void TFrmMain::btnExtClick(TComponent*) {
    const std::string Folder = BrowseForFolder(Application->MainForm()->Handle(), "Path", 0);
    if (!Folder.empty()) {
        edtExt.SetText(Folder);
    }
}

} // namespace quorvin
