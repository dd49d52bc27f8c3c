// Forms on windows of their own.

#include "desktop/TForm.h"
#include "desktop/win32/Win32FormWindow.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quorvin {

using win32::TFormWindow;

namespace {

constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// What each form keeps beside its window; it outlives the window, which the user may close.
std::vector<std::unique_ptr<TFormWindow>>& FormWindows() {
    static std::vector<std::unique_ptr<TFormWindow>> Instance;
    return Instance;
}

TFormWindow& Native(const TForm& Form) {
    for (const auto& Made : FormWindows()) {
        if (&Made->Form == &Form) {
            return *Made;
        }
    }
    throw std::logic_error("form without a window");
}

void ForgetNative(const TForm& Form) {
    std::erase_if(FormWindows(), [&](const auto& Made) { return &Made->Form == &Form; });
}

// The outer size of a window whose client area has that size.
SIZE OuterSize(HWND Window, TSize Client) {
    RECT Outer = {0, 0, Client.Width, Client.Height};
    AdjustWindowRectEx(&Outer, static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_EXSTYLE)));
    return {Outer.right - Outer.left, Outer.bottom - Outer.top};
}

void CentreOnWorkArea(HWND Window) {
    RECT Area{};
    RECT Outer{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0) || !GetWindowRect(Window, &Outer)) {
        return;
    }
    const int Width = Outer.right - Outer.left;
    const int Height = Outer.bottom - Outer.top;
    SetWindowPos(Window, nullptr, Area.left + (Area.right - Area.left - Width) / 2,
                 Area.top + (Area.bottom - Area.top - Height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetIcons(TFormWindow& Made, const TIconImage& Image) {
    Made.BigIcon = win32::MakeIcon(Image, 32, 32);
    Made.SmallIcon =
        win32::MakeIcon(Image, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    SendMessageW(Made.Window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Made.BigIcon.get()));
    SendMessageW(
        Made.Window, WM_SETICON, ICON_SMALL,
        reinterpret_cast<LPARAM>(Made.SmallIcon ? Made.SmallIcon.get() : Made.BigIcon.get()));
}

} // namespace

HWND win32::Hwnd(const TForm& Form) {
    for (const auto& Made : FormWindows()) {
        if (&Made->Form == &Form) {
            return Made->Window;
        }
    }
    return nullptr;
}

void TForm::CreateNative() {
    const wchar_t* ClassName = win32::FormClassName();
    if (ClassName == nullptr) {
        throw std::runtime_error("Cannot register the window class");
    }
    TFormWindow& Kept = *FormWindows().emplace_back(std::make_unique<TFormWindow>(*this));
    // Placed on the screen when it is first shown; sized here for its client area.
    RECT Outer = {0, 0, FDef.ClientSize.Width, FDef.ClientSize.Height};
    AdjustWindowRectEx(&Outer, kFormStyle, FALSE, kFormExStyle);
    HWND Window = CreateWindowExW(kFormExStyle, ClassName, win32::ToWide(FDef.Caption).c_str(),
                                  kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  Outer.right - Outer.left, Outer.bottom - Outer.top, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (Window == nullptr) {
        ForgetNative(*this);
        throw std::runtime_error("Cannot create the window");
    }
    Kept.Window = Window;
    FHandle = Window;
    win32::AttachFormWindow(Window, &Kept);
    // The design scaled to the screen the window is on, its font with it.
    FPixelsPerInch = win32::WindowPixelsPerInch(Window);
    if (FPixelsPerInch != kDesignPixelsPerInch) {
        const SIZE Scaled = OuterSize(Window, ScaleToScreen(FDef.ClientSize, FPixelsPerInch));
        SetWindowPos(Window, nullptr, 0, 0, Scaled.cx, Scaled.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Kept.Font = win32::MakeFormFont(FDef, FPixelsPerInch); // the controls ask for it (WM_GETFONT)
    if (FDef.Icon != nullptr) {
        SetIcons(Kept, *FDef.Icon);
    }
}

void TForm::DestroyNative() {
    if (HWND Window = win32::Hwnd(*this)) {
        // Unlinked first: the window's going is no close by the user.
        win32::AttachFormWindow(Window, nullptr);
        win32::ForgetRefreshTimer(Window);
        DestroyWindow(Window);
    }
    // The font and the icons go once nothing shows them any more.
    ForgetNative(*this);
    FHandle = nullptr;
}

std::string TForm::Caption() const {
    return win32::WindowText(win32::Hwnd(*this));
}

TSize TForm::ClientSize() const {
    RECT Client{};
    if (!GetClientRect(win32::Hwnd(*this), &Client)) {
        return {};
    }
    return {Client.right - Client.left, Client.bottom - Client.top};
}

void TForm::SetClientSize(TSize Size) {
    HWND Window = win32::Hwnd(*this);
    const SIZE Outer = OuterSize(Window, Size);
    SetWindowPos(Window, nullptr, 0, 0, Outer.cx, Outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
}

void TForm::Show() {
    TFormWindow& Made = Native(*this);
    if (Made.Window == nullptr) {
        return;
    }
    if (!Made.Shown) {
        Made.Shown = true;
        CentreOnWorkArea(Made.Window);
        // The first show follows what the starting program asked for (normal, minimized...).
        ShowWindow(Made.Window, SW_SHOWDEFAULT);
    } else {
        ShowWindow(Made.Window, SW_SHOW);
    }
    UpdateWindow(Made.Window);
}

bool TForm::Visible() const {
    HWND Window = win32::Hwnd(*this);
    return Window != nullptr && IsWindowVisible(Window);
}

void TForm::Close() {
    if (HWND Window = win32::Hwnd(*this)) {
        SendMessageW(Window, WM_CLOSE, 0, 0);
    }
}

// Tab moves through the controls that have a tab stop, in the order of their windows among
// their siblings, and into every container marked as a parent of controls. So each control of
// the chain, and each container on its way, goes to the end of its siblings in turn.
void TForm::ChainFocus(const std::vector<TControl*>& Chain) {
    std::vector<const TControl*> Placed;
    const auto PlaceLast = [&](const TControl& Control) {
        if (std::find(Placed.begin(), Placed.end(), &Control) != Placed.end()) {
            return;
        }
        Placed.push_back(&Control);
        SetWindowPos(win32::Hwnd(Control), HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    };
    for (TControl* Control : Chain) {
        std::vector<const TControl*> Path;
        for (const TControl* Step = Control; Step != nullptr; Step = Step->Parent()) {
            Path.push_back(Step);
        }
        for (auto Step = Path.rbegin(); Step != Path.rend(); ++Step) {
            PlaceLast(**Step);
        }
        HWND Window = win32::Hwnd(*Control);
        SetWindowLongPtrW(Window, GWL_STYLE, GetWindowLongPtrW(Window, GWL_STYLE) | WS_TABSTOP);
    }
}

} // namespace quorvin
