// quorvin: the unpacker's window.
//
//   quorvin [--] [ARCHIVE [FOLDER]]    the window, with the boxes filled from the arguments
//   quorvin --help | --version

#include "desktop/CommandLine.h"
#include "desktop/TApplication.h"
#include "window/StartArguments.h"
#include "window/TFrmMain.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kProgram = "quorvin";
constexpr const char* kTitle = "Quorvin";

enum TExitStatus { kDone = 0, kNoDisplay = 1, kUsage = 2 };

[[noreturn]] void ReportNoDisplay(const std::string& Reason) {
    std::fprintf(stderr,
                 "%s: no display to open the window on (%s); quorvin-unpack does the same work "
                 "on the command line\n",
                 kProgram, Reason.c_str());
    std::fflush(stderr);
    // Straight out: the toolkit is halfway through its start, and nothing of ours needs ending.
    std::_Exit(kNoDisplay);
}

} // namespace

int main(int argc, char** argv) {
    using namespace quorvin;
    using enum TStartArguments::TAction;
    const TStartArguments Args = ReadStartArguments(ProgramArguments(argc, argv));
    switch (Args.Action) {
    case ShowHelp:
        WriteForUser(TOutputStream::Out, std::string(kStartUsage), kTitle);
        return kDone;
    case ShowVersion:
        WriteForUser(TOutputStream::Out, std::string(kProgram) + " " QUORVIN_VERSION "\n", kTitle);
        return kDone;
    case Refuse:
        WriteForUser(TOutputStream::Err,
                     std::string(kProgram) + ": " + Args.Error + "\n" + std::string(kStartUsage),
                     kTitle);
        return kUsage;
    case OpenWindow:
        break;
    }

    // The toolkit sees the program's name only: the arguments are ours.
    static char Name[] = "quorvin";
    int ToolkitArgc = 1;
    char* ToolkitArgv[] = {argc > 0 ? argv[0] : Name, nullptr};
    TApplication App(ToolkitArgc, ToolkitArgv, ReportNoDisplay);
    App.SetTitle(kTitle);
    App.CreateForm<TFrmMain>().FillPaths(Args.PakFile, Args.Folder);
    App.Run();
    return kDone;
}
