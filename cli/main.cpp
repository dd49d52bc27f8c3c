// quorvin-unpack ARCHIVE FOLDER: one unpacking run from the command line, the same run the
// window makes, with the same files and the same log.

#include "cli/StopSignals.h"
#include "cli/TConsoleStreams.h"
#include "cli/TConsoleUnpacker.h"
#include "cli/UnpackCommand.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include "runtime/win32/WideText.h"
#endif

namespace {

using quorvin::kCompleted;
using quorvin::kFailed;
using quorvin::TConsoleUnpacker;

constexpr const char* kUsage =
    "Usage: quorvin-unpack [--] ARCHIVE FOLDER\n"
    "\n"
    "Unpacks every entry of a sound, texture or model PAK archive (sound.pak,\n"
    "texture.pak, models.pak) into FOLDER as a numbered file of its own, and adds\n"
    "the run to FOLDER/Extract.log. FOLDER and its parents are made when missing.\n"
    "Each extracted file's path is printed on a line of its own.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "An entry that the archive holds only in part is written as far as it goes,\n"
    "and each such file, like a table that ends early, gets a warning.\n"
    "A file appears under its name only once it is complete; a file it replaces\n"
    "stays as it was until then.\n"
    "\n"
    "Exit status: 0 unpacked, 1 the archive was refused, 2 any other error,\n"
    "3 unpacked but the archive is damaged (some files are incomplete or missing),\n"
#ifdef _WIN32
    "130 stopped. The first Ctrl+C or Ctrl+Break stops the run after the entry\n"
    "in progress; a second one ends the program at once.\n";
#else
    "130 stopped. The first SIGINT or SIGTERM stops the run after the entry in\n"
    "progress; a second one ends the program at once.\n";
#endif

int FailUsage(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-unpack: %s\n%s", Msg.c_str(), kUsage);
    return kFailed;
}

// The program, given its arguments (the program's name left out) in UTF-8.
int Main(const std::vector<std::string>& Args) {
    const quorvin::TConsoleStreams Console;
    std::vector<std::string> Paths;
    bool OptionsEnd = false;
    for (const std::string& Arg : Args) {
        if (OptionsEnd || Arg.size() < 2 || Arg[0] != '-') {
            Paths.push_back(Arg);
        } else if (Arg == "--") {
            OptionsEnd = true;
        } else if (Arg == "--help" || Arg == "-h") {
            std::fputs(kUsage, stdout);
            return kCompleted;
        } else if (Arg == "--version") {
            std::puts("quorvin-unpack " QUORVIN_VERSION);
            return kCompleted;
        } else {
            return FailUsage("unknown option " + Arg);
        }
    }
    if (Paths.size() != 2) {
        return FailUsage(Paths.size() < 2 ? "an archive and a folder are needed"
                                          : "too many arguments");
    }

    quorvin::TProgressLine Progress(stderr, Console.ErrShowsProgress());
    TConsoleUnpacker Unpacker(stdout, stderr, Progress, Console.OutIsTerminal());
    const quorvin::TStopTarget StopTarget(Unpacker);
    quorvin::CatchStopSignals();

    return quorvin::RunUnpackCommand(Unpacker, stdout, Paths[0], Paths[1]);
}

} // namespace

#ifdef _WIN32
// The arguments as the system has them, in UTF-16, whatever the code page of the console.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> Args;
    for (int i = 1; i < argc; ++i) {
        Args.push_back(quorvin::win32::Utf8FromWide(argv[i]));
    }
    return Main(Args);
}
#else
int main(int argc, char** argv) {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
