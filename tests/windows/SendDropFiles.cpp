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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

namespace {

struct TBox {
    HWND Window;
    RECT Place;
};

BOOL CALLBACK CollectEdit(HWND Window, LPARAM Boxes) {
    wchar_t Class[16] = {};
    GetClassNameW(Window, Class, 16);
    if (_wcsicmp(Class, L"Edit") == 0 && (GetWindowLongW(Window, GWL_STYLE) & ES_MULTILINE) == 0) {
        TBox Box{Window, {}};
        GetWindowRect(Window, &Box.Place);
        reinterpret_cast<std::vector<TBox>*>(Boxes)->push_back(Box);
    }
    return TRUE;
}

// The texts of the window's one-line edit boxes, from top to bottom.
std::vector<std::wstring> BoxTexts(HWND Form) {
    std::vector<TBox> Boxes;
    EnumChildWindows(Form, CollectEdit, reinterpret_cast<LPARAM>(&Boxes));
    std::sort(Boxes.begin(), Boxes.end(),
              [](const TBox& A, const TBox& B) { return A.Place.top < B.Place.top; });
    std::vector<std::wstring> Texts;
    for (const TBox& Box : Boxes) {
        wchar_t Text[4096] = {};
        DWORD_PTR Ignored = 0;
        SendMessageTimeoutW(Box.Window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(Text),
                            SMTO_ABORTIFHUNG, 5000, &Ignored);
        Texts.push_back(Text);
    }
    return Texts;
}

void PrintUtf8(const char* Label, const std::wstring& Text) {
    const int Size =
        WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string Utf8(static_cast<std::size_t>(std::max(Size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.c_str(), -1, Utf8.data(), Size, nullptr, nullptr);
    std::printf("%s: %s\n", Label, Utf8.c_str());
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fputs("usage: send-drop-files X Y PATH...\n", stderr);
        return 2;
    }
    HWND Form = FindWindowW(L"QuorvinForm", nullptr);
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
        PrintUtf8(Labels[i], After[i]);
    }
    return 0;
}
