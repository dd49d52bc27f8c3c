// quorvin-pack ORIGINAL FOLDER NEW: the entries of an archive whose files were changed after
// unpacking put back, into a new archive.

#include "cli/FinishOutput.h"
#include "cli/Language.h"
#include "cli/StopSignals.h"
#include "cli/TConsoleStreams.h"
#include "cli/pack/PackCommandLine.h"
#include "cli/pack/PackUsage.h"
#include "cli/pack/TConsolePacker.h"
#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include "runtime/win32/WideText.h"
#endif

namespace {

using namespace quorvin;

int Finish(TExitStatus Status) {
    return FinishOutput("quorvin-pack", Status);
}

// The program, given its arguments (the program's name left out) in UTF-8.
int Main(const std::vector<std::string>& Args) {
    SpeakUserLanguage();
    const TConsoleStreams Console;
    TPackCommandLine Line;
    try {
        Line = ParsePackCommandLine(Args);
    } catch (const TUsageError& Error) {
        std::fprintf(stderr, "quorvin-pack: %s\n%s%s\n", Error.what(), PackSynopsisText().c_str(),
                     Tr("Try 'quorvin-pack --help' for more.").c_str());
        return kFailed;
    }
    switch (Line.Command) {
    case TPackCommand::Help:
        std::fputs(PackHelpText().c_str(), stdout);
        return Finish(kCompleted);
    case TPackCommand::Version:
        std::puts("quorvin-pack " QUORVIN_VERSION);
        return Finish(kCompleted);
    case TPackCommand::Pack:
        break;
    }

    TConsoleStreams::OutliveClosedReaders();
    TProgressLine Progress(stderr, Console.ErrShowsProgress());
    TConsolePacker Packer(stdout, stderr, Progress);
    const TStopTarget StopTarget(Packer);
    CatchStopSignals();
    // The packer checks its list of entries itself: standard output that has gone is no failure
    // of the pack.
    return Packer.Run(Line);
}

} // namespace

#ifdef _WIN32
// The arguments as the system has them, in UTF-16, whatever the code page of the console.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> Args;
    for (int i = 1; i < argc; ++i) {
        Args.push_back(win32::Utf8FromWide(argv[i]));
    }
    return Main(Args);
}
#else
int main(int argc, char** argv) {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
