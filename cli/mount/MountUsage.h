#pragma once

#include <string>

namespace quorvin {

// The synopsis, for usage errors.
std::string MountSynopsisText();
// The whole --help text.
std::string MountHelpText();

} // namespace quorvin
