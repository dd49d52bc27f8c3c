#pragma once

// The command line's host of an unpacking run: the path of each file goes to standard output once
// the file is complete; warnings, messages and the progress bar go to standard error.

#include "archive/TPakUnpacker.h"
#include "cli/StopSignals.h"
#include "cli/TProgressLine.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace quorvin {

class TConsoleUnpacker final : public TPakUnpacker, public TStoppable {
public:
    // Damaged: the run went through, but files are incomplete or the table was cut short.
    enum class TOutcome { Completed, Damaged, Refused, Stopped };

    TConsoleUnpacker(std::FILE* Out, std::FILE* Err, TProgressLine& Progress, bool OutIsTerminal)
        : FOut(Out), FErr(Err), FProgress(Progress), FOutIsTerminal(OutIsTerminal) {}

    // One run; the errors that end it leave as exceptions.
    TOutcome Run(const std::string& PakFile, const std::string& Dir);

    // Asks the run to stop after the entry in progress, as the window's stop button does. Safe
    // to call from a signal handler, and from another thread.
    void RequestStop() noexcept override {
        FStopRequested = true;
        FStopped = true;
    }

    // Writes "quorvin-unpack: Msg" to standard error.
    void Report(const std::string& Msg);

    // Whether the next runs print nothing but errors and warnings: no paths, no summary.
    void Quiet(bool Quiet) { FQuiet = Quiet; }

    // Whether the next runs were asked to cut the game's headers off: a sound archive, which has
    // none, then says so.
    void CutHeaders(bool Cut) {
        FCutAsked = Cut;
        TPakUnpacker::CutHeaders(Cut);
    }

    // Whether the next runs were asked to convert the payloads: a sound archive then says that
    // its sounds are written as they are.
    void ConvertPayloads(bool Convert) {
        FConvertAsked = Convert;
        TPakUnpacker::ConvertPayloads(Convert);
    }

    // Standard output lost its reader during the run, which then went on without printing.
    bool ListReaderGone() const noexcept { return FListReaderGone; }

protected:
    void ShowError(const std::string& Msg) override;
    // The command line's own words for a refusal, naming the archive.
    void ShowRefusal(const TArchiveRefused& Refusal) override;
    void ResetProgress(std::int32_t Max) override;
    void ShowProgress(std::int32_t Index, const std::string& Path) override;
    void ShowWritten(const TWrittenEntry& Entry) override;
    void ShowKept(const TWrittenEntry& Entry) override;
    void ShowTableCut(std::int32_t Records, std::int32_t Count) override;
    void ShowLeftoversRemoved(const std::vector<std::string>& Paths) override;
    void ShowEditedReplaced(const TWrittenEntry& Entry) override;

private:
    void PrintPath(const std::string& Path);
    // "quorvin-unpack: warning: Msg".
    void Warn(const std::string& Msg);

    std::FILE* FOut;
    std::FILE* FErr;
    TProgressLine& FProgress;
    bool FOutIsTerminal;
    bool FQuiet = false;
    bool FCutAsked = false;
    bool FConvertAsked = false;
    bool FRefused = false;
    bool FListReaderGone = false;
    // Entries converted, entries whose header was cut off, and entries written whole for want of
    // a payload.
    std::int32_t FConvertedCount = 0;
    std::int32_t FCutCount = 0;
    std::int32_t FKeptWholeCount = 0;
    // Entries whose file was there already and was kept (--keep-old-files).
    std::int32_t FOldFilesKept = 0;
    // Entries whose file replaced one edited since the last run into the folder.
    std::int32_t FEditedReplaced = 0;
    // The entries the run has got past: the index of the last one shown, and one.
    std::int32_t FEntriesDone = 0;
    std::atomic<bool> FStopRequested = false;
};

} // namespace quorvin
