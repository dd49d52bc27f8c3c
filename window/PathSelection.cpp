// What fills the two path boxes: the "..." buttons with their choosers, files dropped from a
// file manager, and the command line.

#include "desktop/TApplication.h"
#include "window/TFrmMain.h"

#include <filesystem>
#include <system_error>

namespace quorvin {

namespace {

bool IsFolder(const std::string& Path) {
    std::error_code Ignored;
    return std::filesystem::is_directory(std::u8string(Path.begin(), Path.end()), Ignored);
}

} // namespace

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

// Dropped onto one of the two boxes, the first path fills that box. Dropped elsewhere, the first
// folder goes to "Извлечь в:" and the first file to "PAK Файл:".
void TFrmMain::FormDropFiles(TControl* Target, const std::vector<std::string>& Paths) {
    if (Paths.empty()) {
        return;
    }
    if (Target == &edtPak || Target == &edtExt) {
        static_cast<TEdit*>(Target)->SetText(Paths.front());
        return;
    }
    bool FolderTaken = false;
    bool FileTaken = false;
    for (const std::string& Path : Paths) {
        if (!IsFolder(Path)) {
            if (!FileTaken) {
                edtPak.SetText(Path);
            }
            FileTaken = true;
        } else if (!FolderTaken) {
            edtExt.SetText(Path);
            FolderTaken = true;
        }
    }
}

void TFrmMain::FillPaths(const std::string& PakFile, const std::string& Folder) {
    if (!PakFile.empty()) {
        edtPak.SetText(PakFile);
    }
    if (!Folder.empty()) {
        edtExt.SetText(Folder);
    }
}

} // namespace quorvin
