#pragma once

// The command line's host of an unpacking run: extracted paths go to standard output, one per
// line; messages and the progress bar go to standard error.

#include "archive/TPakUnpacker.h"
#include "cli/TProgressLine.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace quorvin {

class TConsoleUnpacker final : public TPakUnpacker {
public:
    enum class TOutcome { Completed, Refused, Stopped };

    TConsoleUnpacker(std::FILE* Out, std::FILE* Err, TProgressLine& Progress, bool OutIsTerminal)
        : FOut(Out), FErr(Err), FProgress(Progress), FOutIsTerminal(OutIsTerminal) {}

    // One run; the errors that end it leave as exceptions.
    TOutcome Run(const std::string& PakFile, const std::string& Dir);

    // Asks the run to stop after the entry in progress, as the window's stop button does. Safe
    // to call from a signal handler.
    void RequestStop() noexcept {
        FStopRequested = true;
        FStopped = true;
    }

    // Writes "quorvin-unpack: Msg" to standard error.
    void Report(const std::string& Msg);

protected:
    void ShowError(const std::string& Msg) override;
    void ResetProgress(std::int32_t Max) override;
    void ShowProgress(std::int32_t Index, const std::string& Path) override;

private:
    std::FILE* FOut;
    std::FILE* FErr;
    TProgressLine& FProgress;
    bool FOutIsTerminal;
    bool FRefused = false;
    std::atomic<bool> FStopRequested = false;
};

} // namespace quorvin
