// The window procedure of forms: what the system tells a form's window, handed to the form.
//
// No error may unwind through the system's code: every call from here into a form, a control or
// a handler goes through the application's dispatch, which shows the error box instead.

#include "desktop/win32/Win32FormWindow.h"

#include "desktop/TApplication.h"
#include "desktop/win32/Win32Support.h"

#include <functional>

namespace quorvin::win32 {

namespace {

constexpr const wchar_t* kClassName = L"QuorvinForm";

void Handle(const std::function<void()>& Handler) {
    if (Application != nullptr) {
        Application->Dispatch(Handler);
    }
}

LRESULT ButtonFaceColours(HDC Context) {
    SetTextColor(Context, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(Context, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// The button a command is about: the one clicked, or, for Enter (which the dialog keys turn
// into OK), the one that has the focus.
TButton* CommandedButton(HWND Window, WPARAM WParam, LPARAM LParam) {
    if (HIWORD(WParam) != BN_CLICKED) {
        return nullptr;
    }
    HWND From = reinterpret_cast<HWND>(LParam);
    if (From == nullptr && LOWORD(WParam) == IDOK) {
        From = GetFocus();
    }
    // Only the form's own windows lead to controls.
    if (From == nullptr || !IsChild(Window, From)) {
        return nullptr;
    }
    return dynamic_cast<TButton*>(ControlOf(From));
}

// The focus leaves with the window's activation and comes back to the control that had it, or
// to the first control of the tab order, as in a dialog box.
void FollowActivation(TFormWindow& Native, WPARAM WParam) {
    HWND Window = Native.Window;
    if (LOWORD(WParam) == WA_INACTIVE) {
        HWND Focus = GetFocus();
        if (Focus != nullptr && IsChild(Window, Focus)) {
            Native.LastFocus = Focus;
        }
        return;
    }
    if (HIWORD(WParam) != 0) {
        return; // minimized
    }
    HWND Target = Native.LastFocus;
    if (Target == nullptr || !IsWindow(Target) || !IsChild(Window, Target)) {
        Target = GetNextDlgTabItem(Window, nullptr, FALSE);
    }
    SetFocus(Target != nullptr ? Target : Window);
}

// A close asked for while an event handler runs (a run, say) ends the application once that
// handler is done, and leaves the window on the screen, and the handler to go on, until then.
void AskToClose(TFormWindow& Native) {
    if (Application != nullptr && Application->InHandler()) {
        Application->Terminate();
        return;
    }
    DestroyWindow(Native.Window);
}

LRESULT CALLBACK FormWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    TFormWindow* Native = FormWindowOf(Window);
    if (Native == nullptr) {
        return DefWindowProcW(Window, Message, WParam, LParam);
    }
    switch (Message) {
    case WM_SIZE:
        Handle([Native] { Native->Form.Realign(); });
        return 0;
    case WM_COMMAND:
        if (TButton* Button = CommandedButton(Window, WParam, LParam)) {
            PressButton(*Button);
        }
        return 0;
    case WM_TIMER:
        if (WParam == kRefreshTimerId) {
            Handle([Window] { RefreshWaiting(Window); });
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return ButtonFaceColours(reinterpret_cast<HDC>(WParam));
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(Native->Font.get());
    case WM_ACTIVATE:
        FollowActivation(*Native, WParam);
        return 0;
    case WM_CLOSE:
        AskToClose(*Native);
        return 0;
    case WM_DPICHANGED: {
        const RECT Suggested = *reinterpret_cast<const RECT*>(LParam);
        const int PixelsPerInch = HIWORD(WParam);
        Handle([Native, PixelsPerInch, Suggested] {
            FollowPixelsPerInch(*Native, PixelsPerInch, Suggested);
        });
        return 0;
    }
    case WM_DROPFILES:
        TakeDroppedFiles(*Native, reinterpret_cast<HDROP>(WParam));
        return 0;
    case WM_DESTROY:
        ForgetRefreshTimer(Window);
        if (Application != nullptr && Application->MainForm() == &Native->Form) {
            Application->Terminate();
        }
        return 0;
    case WM_NCDESTROY:
        AttachFormWindow(Window, nullptr);
        Native->Window = nullptr;
        Native->LastFocus = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

} // namespace

const wchar_t* FormClassName() {
    static const bool Registered = [] {
        WNDCLASSEXW Class{};
        Class.cbSize = sizeof Class;
        Class.style = CS_HREDRAW | CS_VREDRAW;
        Class.lpfnWndProc = FormWindowProc;
        Class.hInstance = GetModuleHandleW(nullptr);
        Class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        Class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        Class.lpszClassName = kClassName;
        return RegisterClassExW(&Class) != 0;
    }();
    return Registered ? kClassName : nullptr;
}

void AttachFormWindow(HWND Window, TFormWindow* Native) {
    SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Native));
}

TFormWindow* FormWindowOf(HWND Window) {
    return reinterpret_cast<TFormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

} // namespace quorvin::win32
