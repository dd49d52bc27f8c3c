#pragma once

// Names as the system is to take them: whole and with the prefix \\?\, which lifts the limit of
// 260 characters that the system otherwise puts on a path. A name with the prefix is taken
// literally, so it is made whole first as the system would make it (the current folder and drive
// put in front, "/" turned into "\", "." and ".." resolved); a share \\server\share\... becomes
// \\?\UNC\server\share\.... Only the system sees these names: what the user sees and the log keep
// the path as it was given.

#include <string>

namespace quorvin::win32 {

// Name unchanged when it has a prefix already, names a device (\\.\..., and what the system makes
// of "NUL" and its kind), or cannot be made whole (the call it goes to then refuses it).
std::wstring LongPath(const std::wstring& Name);

} // namespace quorvin::win32
