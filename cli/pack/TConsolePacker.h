#pragma once

// The command line's pack, from its three paths to its exit status: the replaced entries go to
// standard output, one a line; notes, messages and the progress bar to standard error. Standard
// output is checked here: a lost list is reported once, if at all.

#include "cli/StopSignals.h"
#include "cli/TProgressLine.h"
#include "cli/UnpackCommand.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace quorvin {

struct TPackCommandLine;

class TConsolePacker final : public TStoppable {
public:
    TConsolePacker(std::FILE* Out, std::FILE* Err, TProgressLine& Progress)
        : FOut(Out), FErr(Err), FProgress(Progress) {}

    // One pack, or with --dry-run its plan; every error is reported here.
    TExitStatus Run(const TPackCommandLine& Line);

    // Asks the pack to stop: no new archive is left.
    void RequestStop() noexcept override { FStopRequested = true; }

private:
    TExitStatus Pack(const TPackCommandLine& Line);
    // Writes "quorvin-pack: Msg" to standard error.
    void Report(const std::string& Msg);
    // Writes Line to standard output, unless a write there failed before.
    void PrintLine(const std::string& Line);
    // A write to standard output failed with Errno.
    void NoteOutputError(int Errno);
    // Where a pack may stop: between two pieces of work.
    void StopIfAsked() const;

    std::FILE* FOut;
    std::FILE* FErr;
    TProgressLine& FProgress;
    // The first error writing standard output, 0 for none; whether it says the output has gone.
    int FOutError = 0;
    bool FOutGone = false;
    std::atomic<bool> FStopRequested = false;
};

} // namespace quorvin
