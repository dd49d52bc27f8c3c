#pragma once

// What the command line of quorvin asks for: the window, with the boxes filled from its
// arguments, or a text printed instead (help, version, a usage error).

#include <string>
#include <string_view>
#include <vector>

namespace quorvin {

struct TStartArguments {
    enum class TAction { OpenWindow, ShowHelp, ShowVersion, Refuse };

    TAction Action = TAction::OpenWindow;
    std::string PakFile = {}; // for "PAK Файл:", empty when not given
    std::string Folder = {};  // for "Извлечь в:", empty when not given
    std::string Error = {};   // what is wrong with the arguments, when refused
};

// Reads the arguments (the program's name left out): [--help] [--version] [--] [ARCHIVE
// [FOLDER]]. Everything after "--", and every argument that does not start with '-' (a lone "-"
// included), is a path.
TStartArguments ReadStartArguments(const std::vector<std::string>& Args);

// The text --help prints.
extern const std::string_view kStartUsage;

} // namespace quorvin
