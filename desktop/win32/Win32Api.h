#pragma once

// The system's headers, the way the Win32 side of the desktop layer includes them: the wide
// functions named explicitly, and none of the system's names that clash with ours.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef STRICT
#define STRICT
#endif

// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

// Maps to MessageBoxA or MessageBoxW, and so would rename TApplication::MessageBox.
#undef MessageBox
