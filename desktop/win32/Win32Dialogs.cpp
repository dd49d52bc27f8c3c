// The file-open dialog and the folder chooser on Win32: the system's common dialog and the
// shell's folder browser.

#include "desktop/Controls.h"
#include "desktop/Dialogs.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

#include <vector>

namespace quorvin {

namespace {

// A path buffer the size the shell's folder browser writes into.
constexpr std::size_t kShellPathChars = MAX_PATH + 1;

// Room for a path typed or chosen in the file-open dialog, long ones included.
constexpr std::size_t kFileNameChars = 32768;

// "Caption\0Pattern\0Caption\0Pattern\0\0": "*.*" keeps its meaning here, every file.
std::wstring FilterText(const std::vector<TOpenDialog::TFilter>& Filters) {
    std::wstring Text;
    for (const TOpenDialog::TFilter& Filter : Filters) {
        Text += win32::ToWide(Filter.Caption);
        Text += L'\0';
        Text += win32::ToWide(Filter.Pattern);
        Text += L'\0';
    }
    Text += L'\0';
    return Text;
}

DWORD DialogFlags(unsigned Options) {
    DWORD Flags = OFN_EXPLORER;
    if ((Options & ofHideReadOnly) != 0) {
        Flags |= OFN_HIDEREADONLY;
    }
    if ((Options & ofPathMustExist) != 0) {
        Flags |= OFN_PATHMUSTEXIST;
    }
    if ((Options & ofFileMustExist) != 0) {
        Flags |= OFN_FILEMUSTEXIST;
    }
    if ((Options & ofEnableSizing) != 0) {
        Flags |= OFN_ENABLESIZING;
    }
    return Flags;
}

// The file the user chose, or nothing; the file offered first is Offered, or none when empty.
std::optional<std::string> AskForFile(const TOpenDialog& Dialog, const std::wstring& Offered) {
    const std::wstring Filter = FilterText(Dialog.Filters);
    const std::wstring DefaultExt = win32::ToWide(Dialog.DefaultExt);
    std::wstring File(kFileNameChars, L'\0');
    if (Offered.size() < kFileNameChars) {
        File.replace(0, Offered.size(), Offered);
    }

    OPENFILENAMEW Request{};
    Request.lStructSize = sizeof Request;
    Request.hwndOwner = win32::MainWindow();
    Request.lpstrFilter = Dialog.Filters.empty() ? nullptr : Filter.c_str();
    Request.nFilterIndex = 1;
    Request.lpstrFile = File.data();
    Request.nMaxFile = static_cast<DWORD>(File.size());
    Request.lpstrDefExt = DefaultExt.empty() ? nullptr : DefaultExt.c_str();
    Request.Flags = DialogFlags(Dialog.Options);
    if (!GetOpenFileNameW(&Request)) {
        return std::nullopt;
    }
    return win32::Utf8FromWide(File.c_str());
}

} // namespace

std::optional<std::string> AskForFileNative(const TOpenDialog& Dialog) {
    std::optional<std::string> Chosen = AskForFile(Dialog, win32::ToWide(Dialog.FileName));
    // A name the dialog refuses to offer again (no longer a valid one) keeps it from opening at
    // all; it opens without one then.
    if (!Chosen && !Dialog.FileName.empty() && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
        Chosen = AskForFile(Dialog, {});
    }
    return Chosen;
}

std::string ChooseFolderNative(void* Owner, const std::string& Title, std::uint32_t Flags) {
    const std::wstring WideTitle = win32::ToWide(Title);
    wchar_t DisplayName[kShellPathChars] = {};
    BROWSEINFOW Request{};
    Request.hwndOwner = static_cast<HWND>(Owner);
    Request.pszDisplayName = DisplayName;
    Request.lpszTitle = WideTitle.c_str();
    Request.ulFlags = Flags;
    const win32::TItemIdList Chosen(SHBrowseForFolderW(&Request));
    if (!Chosen) {
        return {};
    }
    // Something that is no folder of the file system (a printer, say) has no path.
    wchar_t Path[kShellPathChars] = {};
    if (!SHGetPathFromIDListW(Chosen.get(), Path)) {
        return {};
    }
    return win32::Utf8FromWide(Path);
}

} // namespace quorvin
