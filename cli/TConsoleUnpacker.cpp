/*
 * Shows an unpacking run on the console and sums it up as one outcome. Run clears the counts of
 * the run before and calls the inherited Unpack; the overrides are that run's reports, which count
 * entries and print as it goes. Run then turns what they left behind, with Damage() and the stop
 * request, into closing lines and a TOutcome. Messages pass through Report, which takes the
 * progress bar off its line first; the next Show draws it again.
 */
#include "cli/TConsoleUnpacker.h"

#include "archive/PayloadCut.h"
#include "cli/DamageText.h"
#include "cli/LeftoversText.h"
#include "cli/TConsoleStreams.h"
#include "runtime/NumberText.h"
#include "runtime/ProgressRange.h"
#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <cerrno>

namespace quorvin {

// An exception from Unpack skips Hide and the closing lines; the bar goes when RunUnpackCommand
// calls Report. FStopRequested and FListReaderGone are not reset here, so a stop asked for before
// the call still holds.
TConsoleUnpacker::TOutcome TConsoleUnpacker::Run(const std::string& PakFile,
                                                 const std::string& Dir) {
    FRefused = false;
    FConvertedCount = 0;
    FCutCount = 0;
    FKeptWholeCount = 0;
    FOldFilesKept = 0;
    FEditedReplaced = 0;
    FEntriesDone = 0;
    // The flag first, then the request: a stop signal that comes in between is not lost.
    FStopped = false;
    // RequestStop stores its request before it sets FStopped, so if the line above wipes its
    // FStopped, the request is already there to be seen here.
    if (FStopRequested) {
        FStopped = true;
    }
    Unpack(PakFile, Dir);
    FProgress.Hide();
    FStopped = true;
    // A refusal was reported when it happened, so no summary follows it, and it outranks a stop
    // request.
    if (FRefused) {
        return TOutcome::Refused;
    }
    if (FConvertAsked && FConvertedCount + FCutCount + FKeptWholeCount > 0 && !FQuiet) {
        Report(FormatText(
            TrN("{0} entry converted, {1} cut, {2} kept whole",
                "{0} entries converted, {1} cut, {2} kept whole", FConvertedCount),
            {IntToStr(FConvertedCount), IntToStr(FCutCount), IntToStr(FKeptWholeCount)}));
    } else if (FCutCount + FKeptWholeCount > 0 && !FQuiet) {
        Report(FormatText(
            TrN("{0} entry cut, {1} kept whole", "{0} entries cut, {1} kept whole", FCutCount),
            {IntToStr(FCutCount), IntToStr(FKeptWholeCount)}));
    }
    // Without -q each such entry has had its own line from ShowKept; with it, this count stands in
    // for them.
    if (FQuiet && FOldFilesKept > 0) {
        Report(FormatText(TrN("{0} entry passed over: its file exists",
                              "{0} entries passed over: their files exist", FOldFilesKept),
                          {IntToStr(FOldFilesKept)}));
    }
    if (FQuiet && FEditedReplaced > 0) {
        Report(FormatText(
            TrN("{0} file replaced, though edited since the last unpacking (-k keeps such files)",
                "{0} files replaced, though edited since the last unpacking (-k keeps such files)",
                FEditedReplaced),
            {IntToStr(FEditedReplaced)}));
    }
    // Checked before damage, so a stopped run returns Stopped even when entries it wrote were
    // damaged.
    if (FStopRequested) {
        Report(FormatText(
            TrN("stopped after {0} of {1} entry", "stopped after {0} of {1} entries", FFileCount),
            {IntToStr(FEntriesDone), IntToStr(FFileCount)}));
        return TOutcome::Stopped;
    }
    return Damage().Any() ? TOutcome::Damaged : TOutcome::Completed;
}

void TConsoleUnpacker::Report(const std::string& Msg) {
    FProgress.Hide();
    std::fprintf(FErr, "quorvin-unpack: %s\n", Msg.c_str());
}

// Only notes the refusal and prints it: nothing is thrown, and Run returns Refused once Unpack
// comes back.
void TConsoleUnpacker::ShowError(const std::string& Msg) {
    FRefused = true;
    Report(Msg);
}

void TConsoleUnpacker::ShowRefusal(const TArchiveRefused& Refusal) {
    FRefused = true;
    Report(Refusal.ConsoleText());
}

void TConsoleUnpacker::Warn(const std::string& Msg) {
    Report(FormatText(Tr("warning: {0}"), {Msg}));
}

void TConsoleUnpacker::ResetProgress(std::int32_t Max) {
    // The run has recorded a negative count as damage by now; this refusal is the run's end.
    if (Damage().NegativeCount < 0) {
        throw TError(NegativeCountText(Damage().NegativeCount));
    }
    // Convert is tested first, so a run asked for both gives one note. The notes go out before
    // Reset draws the bar, which Report would otherwise have to erase.
    if (FConvertAsked && !HasGameHeaders(FKind) && !FQuiet) {
        Report(Tr("note: --convert has nothing to convert: sounds are WAV and MP3 files, which "
                  "every player reads, and are written as they are"));
    } else if (FCutAsked && !HasGameHeaders(FKind) && !FQuiet) {
        Report(Tr("note: --cut-headers has nothing to cut: sounds are plain WAV and MP3 files "
                  "already"));
    }
    CheckProgressRange(0, Max);
    FProgress.Reset(Max, TrN("entry", "entries", Max));
}

// Index counts from 0: at index 6 of 10 the bar stands at 6/10, while FEntriesDone becomes 7 for
// the line about a stopped run.
void TConsoleUnpacker::ShowProgress(std::int32_t Index, const std::string&) {
    FEntriesDone = Index + 1;
    FProgress.Show(Index);
}

void TConsoleUnpacker::ShowKept(const TWrittenEntry& Entry) {
    ++FOldFilesKept;
    if (!FQuiet) {
        Report(FormatText(Tr("{0}: passed over: it exists"), {Entry.Path}));
    }
    FProgress.Show(Entry.Index);
}

void TConsoleUnpacker::ShowEditedReplaced(const TWrittenEntry& Entry) {
    ++FEditedReplaced;
    if (!FQuiet) {
        Report(FormatText(
            Tr("{0}: replaced, though edited since the last unpacking (-k keeps such files)"),
            {Entry.Path}));
    }
}

void TConsoleUnpacker::ShowWritten(const TWrittenEntry& Entry) {
    // On a terminal the path takes the bar's line, and the bar comes back below it.
    if (FOutIsTerminal) {
        FProgress.Hide();
    }
    PrintPath(Entry.Path);
    if (Entry.Extent.IsDamaged()) {
        Warn(DamageText(Entry.Name, Entry.Record, Entry.Extent));
    }
    if (Entry.HeaderCut == THeaderCut::Converted) {
        ++FConvertedCount;
    } else if (Entry.HeaderCut == THeaderCut::Cut) {
        ++FCutCount;
        // A payload that could not be converted counts as a cut, and what NotConverted holds goes
        // into the warning.
        if (!Entry.NotConverted.empty()) {
            Warn(NotConvertedText(Entry.Index, Entry.Name, FKind, Entry.NotConverted));
        }
    } else if (Entry.HeaderCut == THeaderCut::KeptWhole) {
        ++FKeptWholeCount;
        Warn(NoPayloadText(Entry.Name, FKind));
    }
    FProgress.Show(Entry.Index);
}

// The list of files is the lesser part of the job: once standard output has nowhere to go (a pipe
// into `head` that has had its lines, or no standard output at all), the run goes on to its end
// without it.
void TConsoleUnpacker::PrintPath(const std::string& Path) {
    if (FListReaderGone || FQuiet) {
        return;
    }
    // The stream's error flag stays set once a write has failed, so errno speaks of this write
    // only if the flag was clear before it. An error of another kind does not set FListReaderGone.
    const bool FailedBefore = std::ferror(FOut) != 0;
    std::fputs(Path.c_str(), FOut);
    std::fputc('\n', FOut);
    if (!FailedBefore && std::ferror(FOut) != 0 && TConsoleStreams::OutputHasGone(errno)) {
        FListReaderGone = true;
    }
}

void TConsoleUnpacker::ShowTableCut(std::int32_t Records, std::int32_t Count) {
    Warn(TableCutText(Records, Count));
}

void TConsoleUnpacker::ShowLeftoversRemoved(const std::vector<std::string>& Paths) {
    if (FQuiet) {
        Report(LeftoversRemovedText(static_cast<int>(Paths.size())));
        return;
    }
    for (const std::string& Path : Paths) {
        Report(LeftoverRemovedText(Path));
    }
}

} // namespace quorvin
