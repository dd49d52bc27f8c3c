/*
 * Turns the command line into a single request for the caller to act on. Options are settled the
 * moment they are met, while paths are gathered and counted only after the last argument.
 */
#include "window/StartArguments.h"

namespace quorvin {

const std::string_view kStartUsage =
    "Usage: quorvin [--] [ARCHIVE [FOLDER]]\n"
    "\n"
    "Opens the window of the PAK unpacker, with ARCHIVE in \"PAK Файл:\" and FOLDER in\n"
    "\"Извлечь в:\" when they are given. Nothing is unpacked until \"Распаковать\" is\n"
    "pressed. quorvin-unpack ARCHIVE FOLDER does the same work on the command line.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

TStartArguments ReadStartArguments(const std::vector<std::string>& Args) {
    using enum TStartArguments::TAction;
    TStartArguments Read;
    std::vector<std::string> Paths;
    bool OptionsEnd = false;
    for (const std::string& Arg : Args) {
        // The length test lets an empty argument and a lone "-" through as paths. After "--" even
        // "--help" is a path, and so is a second "--".
        if (OptionsEnd || Arg.size() < 2 || Arg[0] != '-') {
            Paths.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnd = true;
        } else if (Arg == "--help" || Arg == "-h") {
            return {.Action = ShowHelp};
        } else if (Arg == "--version") {
            return {.Action = ShowVersion};
        } else {
            return {.Action = Refuse, .Error = "unknown option " + Arg};
        }
    }
    // Checked after the loop, so "a b c --help" still shows the help.
    if (Paths.size() > 2) {
        return {.Action = Refuse, .Error = "too many arguments: an archive and a folder at most"};
    }
    if (!Paths.empty()) {
        Read.PakFile = Paths[0];
    }
    if (Paths.size() > 1) {
        Read.Folder = Paths[1];
    }
    return Read;
}

} // namespace quorvin
