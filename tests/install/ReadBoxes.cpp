// read-boxes: waits for the window of quorvin.exe to show a path in its first box, and prints
// what its two path boxes hold.
//
//   read-boxes SECONDS
//
// Prints "PAK: TEXT" and "EXT: TEXT", the texts of the two one-line edit boxes from top to
// bottom, once the window has both and "PAK Файл:" is not empty (the window may be seen while it
// is still making its controls), or what they hold when SECONDS have passed. Exit status: 0
// printed, 1 no window within SECONDS, 2 usage.

#include "runtime/win32/WideText.h"
#include "tests/windows/FormEdits.h"

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

using namespace quorvin::testing;

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: read-boxes SECONDS\n", stderr);
        return 2;
    }
    const ULONGLONG Deadline = GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(_wtoi(argv[1]));
    HWND Form = nullptr;
    std::vector<std::wstring> Texts;
    for (;;) {
        Form = Form != nullptr ? Form : FindForm();
        if (Form != nullptr) {
            Texts = BoxTexts(Form);
            if (Texts.size() >= 2 && !Texts.front().empty()) {
                break;
            }
        }
        if (GetTickCount64() >= Deadline) {
            break;
        }
        Sleep(50);
    }
    if (Form == nullptr) {
        std::fputs("read-boxes: no window of quorvin.exe\n", stderr);
        return 1;
    }
    const char* Labels[] = {"PAK", "EXT"};
    for (std::size_t i = 0; i < Texts.size() && i < 2; ++i) {
        std::printf("%s: %s\n", Labels[i], quorvin::win32::Utf8FromWide(Texts[i]).c_str());
    }
    return 0;
}
