#include "cli/TConsoleUnpacker.h"

#include "cli/DamageText.h"
#include "runtime/NumberText.h"
#include "runtime/ProgressRange.h"
#include "runtime/TError.h"

namespace quorvin {

TConsoleUnpacker::TOutcome TConsoleUnpacker::Run(const std::string& PakFile,
                                                 const std::string& Dir) {
    FRefused = false;
    FCutCount = 0;
    FKeptWholeCount = 0;
    // The flag first, then the request: a stop signal that comes in between is not lost.
    FStopped = false;
    if (FStopRequested) {
        FStopped = true;
    }
    Unpack(PakFile, Dir);
    FProgress.Hide();
    FStopped = true;
    if (FRefused) {
        return TOutcome::Refused;
    }
    if (FCutCount + FKeptWholeCount > 0) {
        Report(IntToStr(FCutCount) + (FCutCount == 1 ? " entry" : " entries") + " cut, " +
               IntToStr(FKeptWholeCount) + " kept whole");
    }
    if (FStopRequested) {
        return TOutcome::Stopped;
    }
    return Damage().Any() ? TOutcome::Damaged : TOutcome::Completed;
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
    // The run has recorded a negative count as damage by now; this refusal is the run's end.
    if (Damage().NegativeCount < 0) {
        throw TError(NegativeCountText(Damage().NegativeCount));
    }
    CheckProgressRange(0, Max);
    FProgress.Reset(Max);
}

void TConsoleUnpacker::ShowProgress(std::int32_t Index, const std::string&) {
    FProgress.Show(Index);
}

void TConsoleUnpacker::ShowWritten(const TWrittenEntry& Entry) {
    // On a terminal the path takes the bar's line, and the bar comes back below it.
    if (FOutIsTerminal) {
        FProgress.Hide();
    }
    std::fputs(Entry.Path.c_str(), FOut);
    std::fputc('\n', FOut);
    if (Entry.Extent.IsDamaged()) {
        Report("warning: " + DamageText(Entry.Name, Entry.Record, Entry.Extent));
    }
    if (Entry.HeaderCut == THeaderCut::Cut) {
        ++FCutCount;
    } else if (Entry.HeaderCut == THeaderCut::KeptWhole) {
        ++FKeptWholeCount;
        Report("warning: " + NoPayloadText(Entry.Name, FKind));
    }
    FProgress.Show(Entry.Index);
}

void TConsoleUnpacker::ShowTableCut(std::int32_t Records, std::int32_t Count) {
    Report("warning: " + TableCutText(Records, Count));
}

} // namespace quorvin
