#include "cli/pack/TConsolePacker.h"

#include "archive/PackPlan.h"
#include "archive/PackProvenance.h"
#include "archive/PackTexts.h"
#include "archive/PackWrite.h"
#include "cli/DamageText.h"
#include "cli/LeftoversText.h"
#include "cli/TConsoleStreams.h"
#include "cli/pack/PackCommandLine.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/TemporaryFiles.h"
#include "runtime/Translation.h"

#include <cerrno>

namespace quorvin {

namespace {

// A stop asked for: the pack leaves by it, and the output file goes with it.
struct TPackStopped {};

// The progress bar counts mebibytes.
constexpr std::int64_t kProgressUnit = std::int64_t{1} << 20;

std::int32_t ProgressUnits(std::int64_t Bytes) {
    return static_cast<std::int32_t>((Bytes + kProgressUnit - 1) / kProgressUnit);
}

// The closing line of a pack refused.
std::string NotWrittenText(const TPackCommandLine& Line, std::int64_t Refused) {
    return FormatText(Line.DryRun ? TrN("{0} would not be written: {1} refusal above",
                                        "{0} would not be written: {1} refusals above", Refused)
                                  : TrN("{0} was not written: {1} refusal above",
                                        "{0} was not written: {1} refusals above", Refused),
                      {Line.NewPak, IntToStr(Refused)});
}

} // namespace

TExitStatus TConsolePacker::Run(const TPackCommandLine& Line) {
    TExitStatus Status = kFailed;
    try {
        Status = Pack(Line);
    } catch (const TPackStopped&) {
        Report(Line.DryRun ? Tr("stopped")
                           : FormatText(Tr("stopped: {0} was not written"), {Line.NewPak}));
        Status = kStopped;
    } catch (const TArchiveRefused& Error) {
        Report(Error.ConsoleText());
        Status = kRefused;
    } catch (const std::exception& Error) {
        std::fflush(FOut);
        Report(ConsoleErrorText(Error));
        Status = kFailed;
    }
    FProgress.Hide();
    return Status;
}

TExitStatus TConsolePacker::Pack(const TPackCommandLine& Line) {
    if (!FileExists(Line.Original)) {
        throw TArchiveRefused(TRefusalCause::NoSuchFile, Line.Original);
    }
    // What NEW names is looked at before anything is read: a file, or a name that nothing has yet.
    // Its links are followed, and the file they lead to is the one written, the links kept.
    const TNewFilePlace NewPlace = PlaceNewFile(Line.NewPak);
    if (NewPlace.Kind != TFileKind::File && NewPlace.Kind != TFileKind::Missing) {
        const std::optional<sys::TFileId> NewId = IdentifyFile(Line.NewPak);
        Report(NewId && NewId == IdentifyFile(Line.Folder)
                   ? NewIsFolderText(Line.NewPak, Line.Folder)
                   : NewNotAFileText(Line.NewPak, NewPlace.Kind, NewPlace.Linked));
        Report(NotWrittenText(Line, 1));
        return kFailed;
    }
    // Shared with other readers, never written.
    TFileStream Original(Line.Original, TFileSharing::Readers);
    const std::optional<TArchiveHeader> Header = ReadArchiveHeader(Original);
    if (!Header) {
        throw TArchiveRefused(TRefusalCause::NotAnArchive, Line.Original);
    }
    if (Header->Count < 0) {
        throw TError(NegativeCountText(Header->Count));
    }
    if (IdentifyFile(Line.NewPak) == Original.Id()) {
        Report(SameFileText(Line.NewPak, Line.Original));
        Report(NotWrittenText(Line, 1));
        return kFailed;
    }
    const TTableSurvey Survey = SurveyTable(Original, *Header);
    if (!Line.AnyFolder) {
        if (const std::optional<TForeignEntry> Foreign = FindForeignEntry(Line.Folder, Survey)) {
            Report(ForeignFolderText(Line.Folder, Line.Original, *Foreign));
            Report(NotWrittenText(Line, 1));
            return kFailed;
        }
    }
    const TPackPlan Plan = PlanPack(
        Original, Survey, Line.Folder, Line.NewPak, [this] { StopIfAsked(); },
        TPackOptions{Line.AllowNewSize});
    for (const std::string& Note : Plan.PassedOver) {
        Report(Note);
    }
    if (!Plan.Refused.empty()) {
        for (const std::string& Refusal : Plan.Refused) {
            Report(Refusal);
        }
        Report(NotWrittenText(Line, static_cast<std::int64_t>(Plan.Refused.size())));
        return kFailed;
    }
    for (const std::string& Warning : Plan.Warnings) {
        Report(FormatText(Tr("warning: {0}"), {Warning}));
    }
    if (!Line.DryRun) {
        // The temporary files that packs killed before their time left beside NEW (beside the
        // file its links lead to) are found by one reading of its folder.
        for (const std::string& Path : RemoveLeftoverTemporariesBeside(NewPlace.Path)) {
            Report(LeftoverRemovedText(Path));
        }
        FProgress.Reset(ProgressUnits(Plan.ResultSize), Tr("MiB"));
        WritePack(Original, Line.Original, Plan, NewPlace.Path,
                  [this](std::int64_t Done, std::int64_t) {
                      FProgress.Show(ProgressUnits(Done));
                      StopIfAsked();
                  });
        FProgress.Hide();
    }
    // The entries replaced, once they are (or, in a dry run, would be).
    std::int32_t InPlace = 0;
    for (const TReplacement& Replacement : Plan.Replacements) {
        PrintLine(ReplacementText(Replacement));
        InPlace += Replacement.Placement == TPlacement::InPlace ? 1 : 0;
    }
    const auto Appended = static_cast<std::int32_t>(Plan.Replacements.size()) - InPlace;
    if (FOutError == 0 && std::fflush(FOut) != 0) {
        NoteOutputError(errno);
    }
    if (FOutError != 0 && !FOutGone) {
        Report(FormatText(Tr("cannot write the list of entries: {0}"), {SystemReason(FOutError)}));
        return kFailed;
    }
    Report(PackSummaryText(InPlace, Appended, Line.DryRun) + ReencodedText(Plan.Reencoded));
    return kCompleted;
}

// The list of entries is the lesser part of the job: once standard output has nowhere to go (a
// pipe into `head` that has had its lines, or no standard output at all), the pack goes on to its
// end without it, and its status is its own. Any other error writing it fails the pack.
void TConsolePacker::PrintLine(const std::string& Line) {
    if (FOutError != 0) {
        return;
    }
    std::fprintf(FOut, "%s\n", Line.c_str());
    if (std::ferror(FOut) != 0) {
        NoteOutputError(errno);
    }
}

void TConsolePacker::NoteOutputError(int Errno) {
    FOutError = Errno != 0 ? Errno : EIO;
    FOutGone = TConsoleStreams::OutputHasGone(Errno);
}

void TConsolePacker::Report(const std::string& Msg) {
    FProgress.Hide();
    std::fprintf(FErr, "quorvin-pack: %s\n", Msg.c_str());
}

void TConsolePacker::StopIfAsked() const {
    if (FStopRequested) {
        throw TPackStopped();
    }
}

} // namespace quorvin
