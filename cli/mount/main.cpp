// quorvin-mount ARCHIVE MOUNTPOINT: the entries of an archive shown as the files of a read-only
// folder, without unpacking them (Linux, through FUSE).

#include "archive/ArchiveFolder.h"
#include "archive/TableSurvey.h"
#include "cli/CommandLine.h"
#include "cli/DamageText.h"
#include "cli/FinishOutput.h"
#include "cli/Language.h"
#include "cli/TConsoleStreams.h"
#include "cli/mount/FuseFolder.h"
#include "cli/mount/MountCommandLine.h"
#include "cli/mount/MountUsage.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/Translation.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvin;

void Report(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-mount: %s\n", Msg.c_str());
}

// Why MountPoint cannot take the archive's folder, or "" when it is an empty folder.
std::string MountPointFault(const std::string& MountPoint) {
    if (!NameTaken(MountPoint)) {
        return FormatText(Tr("{0}: no such folder: the mount point must be an empty folder"),
                          {MountPoint});
    }
    if (!FolderExists(MountPoint)) {
        return FormatText(Tr("{0}: not a folder: the mount point must be an empty folder"),
                          {MountPoint});
    }
    if (!ListFolder(MountPoint).empty()) {
        return FormatText(Tr("{0}: not empty: the mount point must be an empty folder"),
                          {MountPoint});
    }
    return "";
}

// One line naming the entries the archive holds only in part, the first twenty of them.
void NoteCutEntries(TArchiveFolder& Folder) {
    std::vector<std::string> Names;
    std::int32_t Count = 0;
    for (const TRecordView& View : Folder.Survey().Records) {
        if (!View.Extent.IsDamaged()) {
            continue;
        }
        std::string Name = OutputName(Folder.Survey(), View);
        if (!Name.empty() && ++Count <= 20) {
            Names.push_back(std::move(Name));
        }
    }
    if (Count == 0) {
        return;
    }
    std::string List;
    for (const std::string& Name : Names) {
        List += (List.empty() ? "" : ", ") + Name;
    }
    if (Count > 20) {
        List += FormatText(Tr(" and {0} more"), {IntToStr(Count - 20)});
    }
    Report(FormatText(TrN("note: the archive holds {0} entry only in part, which shows as far as "
                          "it goes: {1}",
                          "note: the archive holds {0} entries only in part, which show as far as "
                          "they go: {1}",
                          Count),
                      {IntToStr(Count), List}));
}

int MountArchive(const TMountCommandLine& Line) {
    // Refused as the unpacker refuses it, with the same words.
    if (!FileExists(Line.Archive)) {
        Report(TArchiveRefused(TRefusalCause::NoSuchFile, Line.Archive).ConsoleText());
        return kRefused;
    }
    // Open once, for reading, for as long as the folder is mounted; a run of the unpacker over the
    // same archive meanwhile is no reason to refuse either.
    TFileStream Stream(Line.Archive, TFileSharing::Everyone);
    const std::optional<TArchiveHeader> Header = ReadArchiveHeader(Stream);
    if (!Header) {
        Report(TArchiveRefused(TRefusalCause::NotAnArchive, Line.Archive).ConsoleText());
        return kRefused;
    }
    if (Header->Count < 0) {
        Report(NegativeCountText(Header->Count));
        return kFailed;
    }
    if (const std::string Fault = MountPointFault(Line.MountPoint); !Fault.empty()) {
        Report(Fault);
        return kFailed;
    }
    TArchiveFolder Folder(Stream, SurveyTable(Stream, *Header), Line.Mode);
    NoteCutEntries(Folder);
    if (Folder.Survey().EndedEarly) {
        Report(FormatText(Tr("note: the table ends after record {0} of {1}: the archive is cut "
                             "short, and the folder shows the entries before that"),
                          {IntToStr(static_cast<std::int32_t>(Folder.Survey().Records.size())),
                           IntToStr(Header->Count)}));
    }
    struct stat Info {};
    stat(Line.Archive.c_str(), &Info);
    TMountReport MountReport;
    TFuseFolder Fuse{Folder, MountReport, Info.st_mtim, getuid(), getgid()};
    if (!ServeFolder(Fuse, Line.MountPoint, Line.Archive, Line.Foreground)) {
        Report(FormatText(Tr("cannot mount {0}"), {Line.MountPoint}));
        return kFailed;
    }
    return kCompleted;
}

int Main(const std::vector<std::string>& Args) {
    SpeakUserLanguage();
    const TConsoleStreams Console;
    TMountCommandLine Line;
    try {
        Line = ParseMountCommandLine(Args);
    } catch (const TUsageError& Error) {
        std::fprintf(stderr, "quorvin-mount: %s\n%s%s\n", Error.what(), MountSynopsisText().c_str(),
                     Tr("Try 'quorvin-mount --help' for more.").c_str());
        return kFailed;
    }
    switch (Line.Command) {
    case TMountCommand::Help:
        std::fputs(MountHelpText().c_str(), stdout);
        return FinishOutput("quorvin-mount", kCompleted);
    case TMountCommand::Version:
        std::puts("quorvin-mount " QUORVIN_VERSION);
        return FinishOutput("quorvin-mount", kCompleted);
    case TMountCommand::Mount:
        break;
    }
    try {
        return MountArchive(Line);
    } catch (const std::exception& Error) {
        Report(ConsoleErrorText(Error));
        return kFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
}
