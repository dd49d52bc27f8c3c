/*
 * Each direction asks the system twice: a first call without a buffer gives the length needed, and
 * a second fills a string of that size. Both ways from UTF-8 go through ConvertToWide and differ
 * in the flag they pass and in what a failure becomes, nothing or an empty string.
 */
#include "runtime/win32/WideText.h"

#define WIN32_LEAN_AND_MEAN
#include <climits>
#include <windows.h>

namespace quorvin::win32 {

namespace {

std::optional<std::wstring> ConvertToWide(std::string_view Text, DWORD Flags) {
    // The system call fails on a length of 0, so empty text is answered here and stays apart from
    // a failure.
    if (Text.empty()) {
        return std::wstring();
    }
    // The system takes lengths as int; a larger size would not survive the cast below.
    if (Text.size() > INT_MAX) {
        return std::nullopt;
    }
    const int Size = static_cast<int>(Text.size());
    const int Length = MultiByteToWideChar(CP_UTF8, Flags, Text.data(), Size, nullptr, 0);
    if (Length <= 0) {
        return std::nullopt;
    }
    std::wstring Wide(static_cast<std::size_t>(Length), L'\0');
    MultiByteToWideChar(CP_UTF8, Flags, Text.data(), Size, Wide.data(), Length);
    return Wide;
}

} // namespace

std::optional<std::wstring> WideFromUtf8(std::string_view Text) {
    return ConvertToWide(Text, MB_ERR_INVALID_CHARS);
}

std::wstring ToWide(std::string_view Text) {
    return ConvertToWide(Text, 0).value_or(L"");
}

std::string Utf8FromWide(std::wstring_view Text) {
    if (Text.empty() || Text.size() > INT_MAX) {
        return {};
    }
    const int Size = static_cast<int>(Text.size());
    const int Length =
        WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr);
    if (Length <= 0) {
        return {};
    }
    std::string Utf8(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Utf8.data(), Length, nullptr, nullptr);
    return Utf8;
}

} // namespace quorvin::win32
