#pragma once

// What the Win32 side of the desktop layer shares: the window behind a form or a control, the
// making of controls, the window of forms, and the batching of screen updates.

#include "desktop/Controls.h"
#include "desktop/FormDefinition.h"
#include "desktop/win32/Handles.h"
#include "desktop/win32/Win32Api.h"

#include <string>
#include <string_view>

namespace quorvin {

class TForm;

namespace win32 {

inline HWND Hwnd(const TControl& Control) {
    return static_cast<HWND>(Control.Handle());
}
HWND Hwnd(const TForm& Form);

// The main form's window while it exists, as the owner of boxes and choosers; else none.
HWND MainWindow();

// Makes the window of a control at its design place, as a child of its parent control's window
// (the form's when it has none), in the form's font, and links it with the control.
HWND MakeControlWindow(TControl& Control, TControl* Parent, const wchar_t* ClassName,
                       std::string_view Text, DWORD Style, DWORD ExStyle = 0);

// The control a window was made for, or none (also once the control has gone).
TControl* ControlOf(HWND Window);

// A press of the button, as the user's click makes it.
void PressButton(TButton& Button);

// Lets a container window pass on to its parent what its children tell it (commands, colours).
void ForwardNotifications(HWND Container);

// Tab and Escape in a multi-line edit box move the focus and do nothing, as everywhere else
// in the form, instead of going into the text.
void LeaveTabToDialogKeys(HWND Edit);

// The text a window shows.
std::string WindowText(HWND Window);

// The font a form's definition asks for, at the size for a screen of PixelsPerInch, in a face
// that shows the texts: the definition's own where it has Cyrillic letters.
TFontHandle MakeFormFont(const TFormDef& Def, int PixelsPerInch);

// The pixels to the inch of the screen a window is on: the window's own where the system tells
// each window's (per-monitor awareness), else the screen's.
int WindowPixelsPerInch(HWND Window);

// The picture of a definition (32 x 32, '.' transparent) as an icon of Width x Height.
TIconHandle MakeIcon(const TIconImage& Image, int Width, int Height);

// Controls that asked for a refresh get it together, at most once every interval: a run that
// adds thousands of lines a second repaints no more often than a screen can show. The timer
// runs on the window of the form of the control that asked first.
inline constexpr UINT_PTR kRefreshTimerId = 1;
void ScheduleRefresh(TControl& Control);
void CancelRefresh(TControl& Control);
// The timer went off on that window, or the window is going.
void RefreshWaiting(HWND TimerWindow);
void ForgetRefreshTimer(HWND TimerWindow);

} // namespace win32
} // namespace quorvin
