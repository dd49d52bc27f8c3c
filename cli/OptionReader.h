#pragma once

// Arguments read the way getopt_long reads them, for every command-line program: options and
// operands in any order, "--" ends the options, short options combine ("-lh"), a long option may
// be shortened to any prefix that names it alone ("--cut"), and "-" alone is an operand. No option
// takes a value.

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin {

struct TOptionName {
    std::string_view Long;
    char Short; // '\0' for none
    int Id;     // what the program calls the option, as a number
};

// Calls Found with the Id of each option of Args, in their order, and returns the operands.
// TUsageError for an unknown option, a long one shortened to a prefix of several, or a value.
std::vector<std::string> ReadOptions(const std::vector<std::string>& Args,
                                     std::span<const TOptionName> Options,
                                     const std::function<void(int Id)>& Found);

} // namespace quorvin
