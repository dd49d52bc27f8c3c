#pragma once

// Text files that grow by whole lines.

#include <string>
#include <string_view>

namespace quorvin {

// Adds Line and CR LF at the end of the file Path, creating the file when it does not exist.
// The file is open only for this call. Failures are input/output errors (TInOutError).
void AppendLine(const std::string& Path, std::string_view Line);

} // namespace quorvin
