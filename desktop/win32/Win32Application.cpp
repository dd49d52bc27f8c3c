// The application object on Win32: the message loop and the message boxes.

#include "desktop/TApplication.h"
#include "desktop/win32/Win32FormWindow.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

#include <string_view>

namespace quorvin {

namespace {

// The shell's choosers need COM on the thread that shows them, in a single-threaded apartment.
class TComApartment {
public:
    TComApartment() : FEntered(SUCCEEDED(OleInitialize(nullptr))) {}
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    ~TComApartment() {
        if (FEntered) {
            OleUninitialize();
        }
    }

private:
    bool FEntered;
};

// Tab, Shift+Tab and the arrow keys move between the controls of the form the message is for,
// as in a dialog box; everything else goes the usual way.
void HandleMessage(MSG& Message) {
    HWND Root = Message.hwnd != nullptr ? GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
    wchar_t ClassName[32] = {};
    if (Root != nullptr && GetClassNameW(Root, ClassName, 32) > 0 &&
        std::wstring_view(ClassName) == win32::FormClassName() &&
        IsDialogMessageW(Root, &Message)) {
        return;
    }
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
}

} // namespace

struct TApplication::TNative {
    TComApartment Com;
};

// A Windows desktop always has a display.
TApplication::TApplication(int&, char**, TNoDisplayHandler) : FNative(std::make_unique<TNative>()) {
    INITCOMMONCONTROLSEX Classes{};
    Classes.dwSize = sizeof Classes;
    Classes.dwICC = ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&Classes);
    Application = this;
}

TApplication::~TApplication() {
    // The forms go first: their windows need the system's classes and COM.
    FForms.clear();
    Application = nullptr;
}

void TApplication::SetTitle(const std::string& Title) {
    FTitle = Title;
}

void TApplication::Run() {
    if (TForm* Main = MainForm()) {
        Main->Show();
    }
    MSG Message{};
    while (!FTerminated && GetMessageW(&Message, nullptr, 0, 0) > 0) {
        HandleMessage(Message);
    }
}

// A request to end that arrives here as a message (one another program posts, say) is kept for
// the loop of Run, and handed on once nothing else is left. A close of the window posts none
// during a handler: Terminate holds it until the handler has returned.
void TApplication::ProcessMessages() {
    MSG Message{};
    bool QuitAsked = false;
    int ExitCode = 0;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        if (Message.message == WM_QUIT) {
            QuitAsked = true;
            ExitCode = static_cast<int>(Message.wParam);
            continue;
        }
        HandleMessage(Message);
    }
    if (QuitAsked) {
        PostQuitMessage(ExitCode);
    }
}

void TApplication::QuitLoop() {
    PostQuitMessage(0);
}

TModalResult TApplication::MessageBox(const std::string& Text, const std::string& Caption,
                                      TMsgButtons Buttons, TMsgIcon Icon) {
    HWND Owner = win32::MainWindow();
    UINT Style = Buttons == TMsgButtons::YesNo ? MB_YESNO : MB_OK;
    if (Icon == TMsgIcon::Error) {
        Style |= MB_ICONERROR;
    } else if (Icon == TMsgIcon::Warning) {
        Style |= MB_ICONWARNING;
    }
    if (Owner == nullptr) {
        Style |= MB_TASKMODAL;
    }
    switch (
        MessageBoxW(Owner, win32::ToWide(Text).c_str(), win32::ToWide(Caption).c_str(), Style)) {
    case IDYES:
        return TModalResult::Yes;
    case IDNO:
        return TModalResult::No;
    default:
        return Buttons == TMsgButtons::YesNo ? TModalResult::No : TModalResult::Ok;
    }
}

} // namespace quorvin
