#pragma once

// What both command-line programs say when they found temporary files that runs killed before
// their time had left, and removed them.

#include <string>

namespace quorvin {

// "removed 2 temporary files left by interrupted runs".
std::string LeftoversRemovedText(int Count);

// "removed a temporary file left by an interrupted run: PATH".
std::string LeftoverRemovedText(const std::string& Path);

} // namespace quorvin
