// The command line of a program of the window, on systems where the window is Qt's: arguments
// are bytes, and the standard streams are always there.

#include "desktop/CommandLine.h"

#include <cstdio>

namespace quorvin {

std::vector<std::string> ProgramArguments(int Argc, char** Argv) {
    return Argc > 1 ? std::vector<std::string>(Argv + 1, Argv + Argc) : std::vector<std::string>{};
}

void WriteForUser(TOutputStream Stream, const std::string& Text, const std::string&) {
    std::FILE* To = Stream == TOutputStream::Out ? stdout : stderr;
    std::fputs(Text.c_str(), To);
    std::fflush(To);
}

} // namespace quorvin
