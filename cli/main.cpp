// quorvin-unpack ARCHIVE FOLDER: one unpacking run from the command line, the same run the
// window makes, with the same files and the same log.

#include "cli/StopSignals.h"
#include "cli/TConsoleUnpacker.h"
#include "runtime/TError.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using quorvin::TConsoleUnpacker;

enum TExitStatus { kCompleted = 0, kRefused = 1, kFailed = 2, kStopped = 130 };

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
    "Exit status: 0 unpacked, 1 the archive was refused, 2 any other error,\n"
    "130 stopped. The first SIGINT or SIGTERM stops the run after the entry in\n"
    "progress; a second one ends the program at once.\n";

int FailUsage(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-unpack: %s\n%s", Msg.c_str(), kUsage);
    return kFailed;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> Paths;
    bool OptionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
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

    quorvin::TProgressLine Progress(stderr, isatty(STDERR_FILENO) == 1);
    TConsoleUnpacker Unpacker(stdout, stderr, Progress, isatty(STDOUT_FILENO) == 1);
    quorvin::SetStopTarget(&Unpacker);
    quorvin::CatchStopSignals();

    try {
        const auto Outcome = Unpacker.Run(Paths[0], Paths[1]);
        if (std::fflush(stdout) != 0) {
            Unpacker.Report(std::string("cannot write the list of files: ") + std::strerror(errno));
            return kFailed;
        }
        switch (Outcome) {
        case TConsoleUnpacker::TOutcome::Completed:
            return kCompleted;
        case TConsoleUnpacker::TOutcome::Refused:
            return kRefused;
        case TConsoleUnpacker::TOutcome::Stopped:
            return kStopped;
        }
    } catch (const std::exception& Error) {
        std::fflush(stdout);
        Unpacker.Report(quorvin::ErrorText(Error));
    }
    return kFailed;
}
