#pragma once

// The texts of quorvin-pack --help and of its usage errors, in the user's language.

#include <string>

namespace quorvin {

std::string PackSynopsisText();
std::string PackHelpText();

} // namespace quorvin
