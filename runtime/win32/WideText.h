#pragma once

// Text between our own UTF-8 and the UTF-16 of the Windows API.

#include <optional>
#include <string>
#include <string_view>

namespace quorvin::win32 {

// Nothing when Text is no valid UTF-8: for paths, which must name exactly what they say.
std::optional<std::wstring> WideFromUtf8(std::string_view Text);

// Bytes that are no UTF-8 become U+FFFD: for texts that are only shown.
std::wstring ToWide(std::string_view Text);

// A lone surrogate comes out as U+FFFD.
std::string Utf8FromWide(std::wstring_view Text);

} // namespace quorvin::win32
