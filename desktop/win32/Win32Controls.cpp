// The controls on the system's own controls.

#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

namespace quorvin {

using win32::Hwnd;
using win32::MakeControlWindow;
using win32::WindowText;

namespace {

// Edit boxes take text without a limit; the system's default stops at 32767 characters.
void LiftTextLimit(HWND Edit) {
    SendMessageW(Edit, EM_SETLIMITTEXT, 0, 0);
}

// Lines apart by '\n' as an edit box keeps them: apart by CR LF.
std::string WithCrLf(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size() + Text.size() / 16);
    for (const char C : Text) {
        if (C == '\n') {
            Out += '\r';
        }
        Out += C;
    }
    return Out;
}

} // namespace

TGroupBox::TGroupBox(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    // Its controls are children of its window: Tab goes into it, and it hands their commands
    // and colour questions on to the form.
    FHandle = MakeControlWindow(*this, Parent, L"BUTTON", Def.Text, BS_GROUPBOX | WS_CLIPCHILDREN,
                                WS_EX_CONTROLPARENT);
    win32::ForwardNotifications(Hwnd(*this));
}

std::string TGroupBox::Caption() const {
    return WindowText(Hwnd(*this));
}

TLabel::TLabel(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeControlWindow(*this, Parent, L"STATIC", Def.Text, SS_LEFTNOWORDWRAP);
}

std::string TLabel::Caption() const {
    return WindowText(Hwnd(*this));
}

TEdit::TEdit(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeControlWindow(*this, Parent, L"EDIT", Def.Text, ES_AUTOHSCROLL | ES_LEFT,
                                WS_EX_CLIENTEDGE);
    LiftTextLimit(Hwnd(*this));
}

std::string TEdit::Text() const {
    return WindowText(Hwnd(*this));
}

void TEdit::SetText(const std::string& Text) {
    SetWindowTextW(Hwnd(*this), win32::ToWide(Text).c_str());
}

TButton::TButton(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeControlWindow(*this, Parent, L"BUTTON", Def.Text, BS_PUSHBUTTON);
}

std::string TButton::Caption() const {
    return WindowText(Hwnd(*this));
}

void TButton::SetCaption(const std::string& Caption) {
    SetWindowTextW(Hwnd(*this), win32::ToWide(Caption).c_str());
}

// What a click on it does, at once: the handler runs before this returns.
void TButton::Click() {
    if (IsWindowEnabled(Hwnd(*this))) {
        win32::PressButton(*this);
    }
}

TStatusBar::TStatusBar(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent), FSimpleText(Def.Text) {
    // Placed by the form like any control, instead of by itself along the parent's bottom.
    FHandle = MakeControlWindow(*this, Parent, STATUSCLASSNAMEW, {},
                                CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER);
    SendMessageW(Hwnd(*this), SB_SIMPLE, TRUE, 0);
    Refresh();
}

void TStatusBar::Refresh() {
    const std::wstring Text = win32::ToWide(FSimpleText);
    SendMessageW(Hwnd(*this), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(Text.c_str()));
}

TProgressBar::TProgressBar(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeControlWindow(*this, Parent, PROGRESS_CLASSW, {}, 0);
    Refresh();
}

void TProgressBar::Refresh() {
    HWND Bar = Hwnd(*this);
    // A bar of no range stands empty.
    if (FMax == FMin) {
        SendMessageW(Bar, PBM_SETRANGE32, 0, 1);
        SendMessageW(Bar, PBM_SETPOS, 0, 0);
    } else {
        SendMessageW(Bar, PBM_SETRANGE32, static_cast<WPARAM>(FMin), static_cast<LPARAM>(FMax));
        SendMessageW(Bar, PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
    }
}

// No scroll bars and no horizontal scrolling: long lines wrap at the box's width.
TMemo::TMemo(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeControlWindow(*this, Parent, L"EDIT", WithCrLf(Def.Text),
                                ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_LEFT,
                                WS_EX_CLIENTEDGE);
    LiftTextLimit(Hwnd(*this));
    win32::LeaveTabToDialogKeys(Hwnd(*this));
}

std::vector<std::string> TMemo::Lines() {
    Refresh();
    std::vector<std::string> Lines;
    const std::string Text = WindowText(Hwnd(*this));
    if (Text.empty()) {
        return Lines;
    }
    std::string_view Rest = Text;
    for (;;) {
        const auto End = Rest.find("\r\n");
        Lines.emplace_back(Rest.substr(0, End));
        if (End == std::string_view::npos) {
            break;
        }
        Rest.remove_prefix(End + 2);
    }
    return Lines;
}

void TMemo::Clear() {
    FPending.clear();
    SetWindowTextW(Hwnd(*this), L"");
}

// The box lays its whole text out again on every change, so a batch costs more the more lines it
// holds: the next waits until the last one's cost, drawing included, is a small share of the
// time, and a long run's list grows in fewer, larger batches.
void TMemo::RefreshWhenDue() {
    using std::chrono::steady_clock;
    const steady_clock::time_point Start = steady_clock::now();
    if (Start < FQuietUntil) {
        ScheduleRefresh();
        return;
    }
    Refresh();
    const steady_clock::time_point End = steady_clock::now();
    FQuietUntil = End + (End - Start) * 49;
}

void TMemo::Refresh() {
    if (FPending.empty()) {
        return;
    }
    HWND Memo = Hwnd(*this);
    FPending.pop_back(); // the last line's end: appending starts a line of its own
    const int Length = GetWindowTextLengthW(Memo);
    const std::wstring Added = win32::ToWide(WithCrLf(Length > 0 ? "\n" + FPending : FPending));
    FPending.clear();
    // As in a classic edit box, the caret goes to the new text and the view follows it.
    SendMessageW(Memo, EM_SETSEL, static_cast<WPARAM>(Length), static_cast<LPARAM>(Length));
    SendMessageW(Memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Added.c_str()));
    SendMessageW(Memo, EM_SCROLLCARET, 0, 0);
    // Painted here and now, so that the time a batch takes, which paces the next, holds its
    // drawing too: the edit box lays its text out again when it paints.
    UpdateWindow(Memo);
}

} // namespace quorvin
