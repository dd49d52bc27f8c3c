#pragma once

// What quorvin-pack is asked to do, read from its arguments as quorvin-unpack reads its own:
// options and operands in any order, "--" ends the options, short options combine, a long option
// may be shortened to any prefix that names it alone, and "-" alone is an operand.

#include "cli/CommandLine.h"

#include <string>
#include <vector>

namespace quorvin {

enum class TPackCommand { Pack, Help, Version };

struct TPackCommandLine {
    TPackCommand Command = TPackCommand::Pack;
    std::string Original;
    std::string Folder;
    std::string NewPak;
    bool DryRun = false;
    // A texture may go back in another size than its entry's image.
    bool AllowNewSize = false;
    // The folder is packed even where its Extract.log says its files came from another archive.
    bool AnyFolder = false;
};

// TUsageError for a mistake in the arguments.
TPackCommandLine ParsePackCommandLine(const std::vector<std::string>& Args);

} // namespace quorvin
