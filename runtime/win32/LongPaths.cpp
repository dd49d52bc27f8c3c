/*
 * Turns a name into a full path through GetFullPathNameW, growing the buffer until it fits, then
 * picks the prefix from how the result starts.
 */
#include "runtime/win32/LongPaths.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace quorvin::win32 {

namespace {

bool StartsWith(const std::wstring& Text, const wchar_t* Start) {
    // Searching back from position 0 tries a match there only, not further along Text.
    return Text.rfind(Start, 0) == 0;
}

} // namespace

std::wstring LongPath(const std::wstring& Name) {
    if (Name.empty() || StartsWith(Name, L"\\\\?\\") || StartsWith(Name, L"\\\\.\\")) {
        return Name;
    }
    std::wstring Whole(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetFullPathNameW(Name.c_str(), static_cast<DWORD>(Whole.size()), Whole.data(), nullptr);
        if (Length == 0) {
            return Name;
        }
        // A path of 300 characters first returns 301, not below 260; the second call returns 300,
        // below 301, and ends the loop.
        if (Length < Whole.size()) {
            Whole.resize(Length);
            break;
        }
        Whole.resize(Length); // the size asked for, its end included
    }
    // Tested before the share case, whose two backslashes these names start with too.
    if (StartsWith(Whole, L"\\\\.\\") || StartsWith(Whole, L"\\\\?\\")) {
        return Whole;
    }
    if (StartsWith(Whole, L"\\\\")) {
        return L"\\\\?\\UNC\\" + Whole.substr(2);
    }
    return L"\\\\?\\" + Whole;
}

} // namespace quorvin::win32
