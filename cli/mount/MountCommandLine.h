#pragma once

// What quorvin-mount is asked to do, read from its arguments as the other programs read theirs.

#include "archive/ArchiveFolder.h"

#include <string>
#include <vector>

namespace quorvin {

enum class TMountCommand { Mount, Help, Version };

struct TMountCommandLine {
    TMountCommand Command = TMountCommand::Mount;
    TFolderMode Mode = TFolderMode::Whole;
    // Stay in the foreground until unmounted, SIGINT or SIGTERM, instead of going to the
    // background once mounted.
    bool Foreground = false;
    std::string Archive;
    std::string MountPoint;
};

// TUsageError for a mistake in the arguments.
TMountCommandLine ParseMountCommandLine(const std::vector<std::string>& Args);

} // namespace quorvin
