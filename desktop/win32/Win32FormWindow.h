#pragma once

// The window of a form, and what the form keeps beside it for its whole life: the font its
// controls show their texts in, its icons, and the control that had the focus last.

#include "desktop/win32/Handles.h"
#include "desktop/win32/Win32Api.h"

namespace quorvin {

class TForm;

namespace win32 {

struct TFormWindow {
    explicit TFormWindow(TForm& Owner) : Form(Owner) {}

    TForm& Form;
    HWND Window = nullptr; // none once the window is gone (closed by the user, say)
    TFontHandle Font;
    TIconHandle BigIcon;
    TIconHandle SmallIcon;
    HWND LastFocus = nullptr;
    bool Shown = false;
};

// The window class of every form, registered with the first form made.
const wchar_t* FormClassName();

// Links the window with its form's side; a window without one is left to the system.
void AttachFormWindow(HWND Window, TFormWindow* Native);
TFormWindow* FormWindowOf(HWND Window);

// Files were dropped onto the form's window (WM_DROPFILES): hands them to the form with the
// control under the drop point, and lets the system's drop go.
void TakeDroppedFiles(TFormWindow& Native, HDROP Drop);

// The window went to a screen of other pixels to the inch (WM_DPICHANGED): the controls take a
// font of the new size, the window the place and size the system suggests, and the form lays its
// design out anew for it.
void FollowPixelsPerInch(TFormWindow& Native, int PixelsPerInch, const RECT& Suggested);

} // namespace win32
} // namespace quorvin
