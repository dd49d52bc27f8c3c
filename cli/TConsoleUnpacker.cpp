#include "cli/TConsoleUnpacker.h"

#include "runtime/ProgressRange.h"

namespace quorvin {

TConsoleUnpacker::TOutcome TConsoleUnpacker::Run(const std::string& PakFile,
                                                 const std::string& Dir) {
    FRefused = false;
    if (!FStopRequested) {
        FStopped = false;
    }
    Unpack(PakFile, Dir);
    FProgress.Hide();
    FStopped = true;
    if (FRefused) {
        return TOutcome::Refused;
    }
    return FStopRequested ? TOutcome::Stopped : TOutcome::Completed;
}

void TConsoleUnpacker::Report(const std::string& Msg) {
    FProgress.Hide();
    std::fprintf(FErr, "quorvin-unpack: %s\n", Msg.c_str());
}

void TConsoleUnpacker::ShowError(const std::string& Msg) {
    FRefused = true;
    Report(Msg);
}

void TConsoleUnpacker::ResetProgress(std::int32_t Max) {
    CheckProgressRange(0, Max);
    FProgress.Reset(Max);
}

void TConsoleUnpacker::ShowProgress(std::int32_t Index, const std::string& Path) {
    // On a terminal the path takes the bar's line, and the bar comes back below it.
    if (FOutIsTerminal) {
        FProgress.Hide();
    }
    std::fputs(Path.c_str(), FOut);
    std::fputc('\n', FOut);
    FProgress.Show(Index);
}

} // namespace quorvin
