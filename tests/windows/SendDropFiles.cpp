// send-drop-files: drops files onto the window of quorvin.exe the way the shell does, with a
// WM_DROPFILES message, and prints what its two path boxes then hold.
//
//   send-drop-files X Y PATH...
//
// X and Y are the drop point in the window's client area. The drop's memory is made inside the
// window's process, where the window reads it (DragQueryFileW) and lets it go (DragFinish).
// Prints "PAK: TEXT" and "EXT: TEXT", the texts of the two one-line edit boxes from top to
// bottom, once they have changed (or after five seconds). Exit status: 0 done, 1 no window or
// the drop could not be made, 2 usage.

#include "runtime/win32/WideText.h"
#include "tests/windows/FormEdits.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

using namespace quorvin::testing;

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: send-drop-files X Y PATH...\n", stderr);
        return 2;
    }
    HWND Form = FindForm();
    if (Form == nullptr) {
        std::fputs("send-drop-files: no window of quorvin.exe\n", stderr);
        return 1;
    }
    // DROPFILES, then the paths in UTF-16, each ended by a zero, and a zero after the last.
    std::vector<wchar_t> Paths;
    for (int i = 3; i < argc; ++i) {
        Paths.insert(Paths.end(), argv[i], argv[i] + std::wcslen(argv[i]) + 1);
    }
    Paths.push_back(L'\0');
    DROPFILES Header{};
    Header.pFiles = sizeof Header;
    Header.pt = {_wtoi(argv[1]), _wtoi(argv[2])};
    Header.fNC = FALSE;
    Header.fWide = TRUE;
    std::vector<char> Drop(sizeof Header + Paths.size() * sizeof(wchar_t));
    std::memcpy(Drop.data(), &Header, sizeof Header);
    std::memcpy(Drop.data() + sizeof Header, Paths.data(), Paths.size() * sizeof(wchar_t));

    DWORD ProcessId = 0;
    GetWindowThreadProcessId(Form, &ProcessId);
    HANDLE Process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, ProcessId);
    void* Remote = Process != nullptr ? VirtualAllocEx(Process, nullptr, Drop.size(),
                                                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)
                                      : nullptr;
    if (Remote == nullptr ||
        !WriteProcessMemory(Process, Remote, Drop.data(), Drop.size(), nullptr)) {
        std::fputs("send-drop-files: cannot make the drop in the window's process\n", stderr);
        return 1;
    }
    CloseHandle(Process);

    const std::vector<std::wstring> Before = BoxTexts(Form);
    PostMessageW(Form, WM_DROPFILES, reinterpret_cast<WPARAM>(Remote), 0);
    std::vector<std::wstring> After = BoxTexts(Form);
    for (int Waited = 0; After == Before && Waited < 5000; Waited += 50) {
        Sleep(50);
        After = BoxTexts(Form);
    }
    const char* Labels[] = {"PAK", "EXT"};
    for (std::size_t i = 0; i < After.size() && i < 2; ++i) {
        std::printf("%s: %s\n", Labels[i], quorvin::win32::Utf8FromWide(After[i]).c_str());
    }
    return 0;
}
