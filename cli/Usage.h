#pragma once

// The texts of quorvin-unpack --help and of its usage errors, in the user's language.

#include <string>

namespace quorvin {

// The synopsis: how to call the program, one line for each thing it does.
std::string SynopsisText();

// The whole help: the synopsis, what each option does, and the exit statuses.
std::string HelpText();

} // namespace quorvin
