// What every control shares on Win32: its window, made as a child of its parent's, its place,
// its focus, and the link back from the window to the control.

#include "desktop/TApplication.h"
#include "desktop/TForm.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quorvin {

namespace win32 {

namespace {

// Identifiers of control windows: 16 bits, above the low ones that mean OK and Cancel to the
// dialog keys.
int NextControlId() {
    constexpr int kFirst = 100;
    static int Next = kFirst;
    const int Id = Next;
    Next = Next < 0xFFFF ? Next + 1 : kFirst;
    return Id;
}

constexpr UINT_PTR kForwardingId = 1;
constexpr UINT_PTR kDialogKeysId = 2;

LRESULT CALLBACK ForwardingProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                UINT_PTR Id, DWORD_PTR) {
    switch (Message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
        return SendMessageW(GetParent(Window), Message, WParam, LParam);
    case WM_ERASEBKGND: {
        // The form leaves out its children when it paints, so the container fills its own.
        RECT Client{};
        GetClientRect(Window, &Client);
        FillRect(reinterpret_cast<HDC>(WParam), &Client, GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_CLOSE:
        // A multi-line edit box posts it to its parent on Escape; a container never closes.
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(Window, ForwardingProc, Id);
        break;
    default:
        break;
    }
    return DefSubclassProc(Window, Message, WParam, LParam);
}

// A multi-line edit box asks for every key; Tab and Escape are left to the dialog keys here.
LRESULT CALLBACK DialogKeysProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                UINT_PTR Id, DWORD_PTR) {
    if (Message == WM_GETDLGCODE) {
        LRESULT Code = DefSubclassProc(Window, Message, WParam, LParam);
        const auto* Key = reinterpret_cast<const MSG*>(LParam);
        if (Key != nullptr && Key->message == WM_KEYDOWN &&
            (Key->wParam == VK_TAB || Key->wParam == VK_ESCAPE)) {
            Code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
        }
        return Code;
    }
    if (Message == WM_NCDESTROY) {
        RemoveWindowSubclass(Window, DialogKeysProc, Id);
    }
    return DefSubclassProc(Window, Message, WParam, LParam);
}

} // namespace

HWND MainWindow() {
    if (Application == nullptr || Application->MainForm() == nullptr) {
        return nullptr;
    }
    return Hwnd(*Application->MainForm());
}

HWND MakeControlWindow(TControl& Control, TControl* Parent, const wchar_t* ClassName,
                       std::string_view Text, DWORD Style, DWORD ExStyle) {
    HWND FormWindow = Hwnd(Control.Owner());
    HWND ParentWindow = Parent != nullptr ? Hwnd(*Parent) : FormWindow;
    const TRect& Place = Control.Definition().Place;
    HWND Made =
        CreateWindowExW(ExStyle, ClassName, ToWide(Text).c_str(), WS_CHILD | WS_VISIBLE | Style,
                        Place.Left, Place.Top, Place.Width, Place.Height, ParentWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(NextControlId())),
                        GetModuleHandleW(nullptr), nullptr);
    if (Made == nullptr) {
        throw std::runtime_error("Cannot create the control " + std::string(Control.Name()));
    }
    SetWindowLongPtrW(Made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&Control));
    SendMessageW(Made, WM_SETFONT, static_cast<WPARAM>(SendMessageW(FormWindow, WM_GETFONT, 0, 0)),
                 FALSE);
    return Made;
}

TControl* ControlOf(HWND Window) {
    return reinterpret_cast<TControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

void ForwardNotifications(HWND Container) {
    SetWindowSubclass(Container, ForwardingProc, kForwardingId, 0);
}

void LeaveTabToDialogKeys(HWND Edit) {
    SetWindowSubclass(Edit, DialogKeysProc, kDialogKeysId, 0);
}

std::string WindowText(HWND Window) {
    const int Length = GetWindowTextLengthW(Window);
    if (Length <= 0) {
        return {};
    }
    std::wstring Text(static_cast<std::size_t>(Length) + 1, L'\0');
    const int Got = GetWindowTextW(Window, Text.data(), Length + 1);
    Text.resize(static_cast<std::size_t>(std::max(Got, 0)));
    return Utf8FromWide(Text);
}

void PressButton(TButton& Button) {
    if (Button.OnClick && Application != nullptr) {
        Application->Dispatch([&Button] { Button.OnClick(&Button); });
    }
}

} // namespace win32

TControl::TControl(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TComponent(Owner, Def), FParent(Parent), FBounds(Def.Place) {}

// The window itself goes with its parent's; it only forgets the control here.
TControl::~TControl() {
    win32::CancelRefresh(*this);
    if (FHandle != nullptr && IsWindow(win32::Hwnd(*this))) {
        SetWindowLongPtrW(win32::Hwnd(*this), GWLP_USERDATA, 0);
    }
}

void TControl::SetBounds(const TRect& Bounds) {
    FBounds = Bounds;
    MoveWindow(win32::Hwnd(*this), Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height, TRUE);
}

bool TControl::Focused() const {
    return FHandle != nullptr && GetFocus() == win32::Hwnd(*this);
}

void TControl::SetFocus() {
    ::SetFocus(win32::Hwnd(*this));
}

void TControl::ScheduleRefresh() {
    win32::ScheduleRefresh(*this);
}

} // namespace quorvin
