// The pixels to the inch of the screen a window is on, and a form's window that moves to a screen
// of other pixels to the inch. The call that tells them for each window came with Windows 10; it
// is looked up when the program runs, so that older systems still start the program, and they
// are told the screen's.

#include "desktop/TForm.h"
#include "desktop/win32/Win32FormWindow.h"
#include "desktop/win32/Win32Support.h"

namespace quorvin::win32 {

namespace {

using TGetDpiForWindow = UINT(WINAPI*)(HWND);

TGetDpiForWindow GetDpiForWindowCall() {
    static const TGetDpiForWindow Call = [] {
        HMODULE User = GetModuleHandleW(L"user32.dll");
        FARPROC Found = User != nullptr ? GetProcAddress(User, "GetDpiForWindow") : nullptr;
        // Through the one function type that stands for any.
        return reinterpret_cast<TGetDpiForWindow>(reinterpret_cast<void (*)()>(Found));
    }();
    return Call;
}

int ScreenPixelsPerInch() {
    HDC Screen = GetDC(nullptr);
    if (Screen == nullptr) {
        return kDesignPixelsPerInch;
    }
    const int PixelsPerInch = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    return PixelsPerInch > 0 ? PixelsPerInch : kDesignPixelsPerInch;
}

BOOL CALLBACK SetFontOf(HWND Control, LPARAM Font) {
    SendMessageW(Control, WM_SETFONT, static_cast<WPARAM>(Font), TRUE);
    return TRUE;
}

} // namespace

int WindowPixelsPerInch(HWND Window) {
    if (const TGetDpiForWindow Call = GetDpiForWindowCall()) {
        if (const UINT PixelsPerInch = Call(Window); PixelsPerInch > 0) {
            return static_cast<int>(PixelsPerInch);
        }
    }
    return ScreenPixelsPerInch();
}

void FollowPixelsPerInch(TFormWindow& Native, int PixelsPerInch, const RECT& Suggested) {
    TFontHandle Font = MakeFormFont(Native.Form.Definition(), PixelsPerInch);
    if (Font) {
        EnumChildWindows(Native.Window, SetFontOf, reinterpret_cast<LPARAM>(Font.get()));
        // The old font goes once no control shows it.
        Native.Font = std::move(Font);
    }
    Native.Form.SetPixelsPerInch(PixelsPerInch);
    SetWindowPos(Native.Window, nullptr, Suggested.left, Suggested.top,
                 Suggested.right - Suggested.left, Suggested.bottom - Suggested.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Laid out for the size the window has now, whether or not the move changed it.
    Native.Form.Realign();
}

} // namespace quorvin::win32
