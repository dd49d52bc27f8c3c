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

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace quorvin;

void Report(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-mount: %s\n", Msg.c_str());
}

// Why MountPoint cannot take the archive's folder, or "" when it is an empty folder.
std::string MountPointFault(const std::string& MountPoint) {
    // A name that is missing, or a link that leads nowhere, is told apart below; any other reason
    // the system gives is said as it gives it.
    struct stat Info {};
    if (sys::Stat(MountPoint.c_str(), &Info) != 0 && errno != ENOENT && errno != ENOTDIR) {
        const int Errno = errno;
        if (Errno == ENOTCONN) {
            return FormatText(Tr("{0}: {1}: a file system whose program has ended is still "
                                 "mounted there; fusermount3 -u {0} unmounts it"),
                              {MountPoint, SystemReason(Errno)});
        }
        return FormatText(Tr("{0}: {1}: the mount point must be an empty folder"),
                          {MountPoint, SystemReason(Errno)});
    }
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

// The names of the entries in State, the first twenty of them, as one list; how many there are.
std::pair<std::int32_t, std::string> EntriesIn(const TTableSurvey& Survey, TEntryState State) {
    std::int32_t Count = 0;
    std::string List;
    for (const TRecordView& View : Survey.Records) {
        if (View.Extent.State != State) {
            continue;
        }
        const std::string Name = OutputName(Survey, View);
        if (!Name.empty() && ++Count <= 20) {
            List += (List.empty() ? "" : ", ") + Name;
        }
    }
    if (Count > 20) {
        List += FormatText(Tr(" and {0} more"), {IntToStr(Count - 20)});
    }
    return {Count, List};
}

// One line naming the entries the archive holds only in part, and one naming those it holds
// nothing of, whose data offset lies outside it.
void NoteDamagedEntries(const TTableSurvey& Survey) {
    if (const auto [Count, List] = EntriesIn(Survey, TEntryState::Cut); Count > 0) {
        Report(FormatText(TrN("note: the archive holds {0} entry only in part, which shows as far "
                              "as it goes: {1}",
                              "note: the archive holds {0} entries only in part, which show as far "
                              "as they go: {1}",
                              Count),
                          {IntToStr(Count), List}));
    }
    if (const auto [Count, List] = EntriesIn(Survey, TEntryState::BadOffset); Count > 0) {
        Report(FormatText(TrN("note: {0} entry shows as an empty file: its data offset lies "
                              "outside the archive: {1}",
                              "note: {0} entries show as empty files: their data offsets lie "
                              "outside the archive: {1}",
                              Count),
                          {IntToStr(Count), List}));
    }
}

// Path made absolute, its links followed, as libfuse's own helper takes a mount point: once
// mounted, the program works from "/". The system's error number where it cannot say.
std::pair<std::string, int> AbsolutePath(const std::string& Path) {
    std::error_code Error;
    const std::filesystem::path Found = std::filesystem::canonical(Path, Error);
    if (Error) {
        return {"", Error.value()};
    }
    return {Found.string(), 0};
}

timespec TimeOfNs(std::int64_t Ns) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    const std::int64_t Seconds = Ns / kSecond - (Ns % kSecond < 0 ? 1 : 0);
    return {static_cast<time_t>(Seconds), static_cast<long>(Ns - Seconds * kSecond)};
}

int MountArchive(const TMountCommandLine& Line) {
    // Refused as the unpacker refuses it, with the same words.
    if (!FileExists(Line.Archive)) {
        Report(TArchiveRefused(TRefusalCause::NoSuchFile, Line.Archive).ConsoleText());
        return kRefused;
    }
    // Open once, for reading, for as long as the folder is mounted; a run of the unpacker over the
    // same archive meanwhile is no reason to refuse either.
    TWatchedArchive Archive(Line.Archive);
    TFileStream& Stream = Archive.Stream();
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
    const auto [MountPoint, Errno] = AbsolutePath(Line.MountPoint);
    if (Errno != 0) {
        Report(FormatText(Tr("{0}: {1}: the mount point must be an empty folder"),
                          {Line.MountPoint, SystemReason(Errno)}));
        return kFailed;
    }
    // The mount table names the file system after the archive, by a path that holds wherever it
    // is read from.
    const std::string ArchivePath = AbsolutePath(Line.Archive).first;
    TArchiveFolder Folder(Archive, SurveyTable(Stream, *Header), Line.Mode);
    NoteDamagedEntries(Folder.Survey());
    if (Folder.Survey().EndedEarly) {
        Report(FormatText(Tr("note: the table ends after record {0} of {1}: the archive is cut "
                             "short, and the folder shows the entries before that"),
                          {IntToStr(static_cast<std::int32_t>(Folder.Survey().Records.size())),
                           IntToStr(Header->Count)}));
    }
    TMountReport MountReport;
    TFuseFolder Fuse{Folder, MountReport, TimeOfNs(Stream.Stamp().WrittenNs), getuid(), getgid()};
    const TServed Served = ServeFolder(
        Fuse, MountPoint, ArchivePath.empty() ? Line.Archive : ArchivePath, Line.Foreground);
    switch (Served.End) {
    case TServeEnd::NotMounted:
        Report(FormatText(Tr("cannot mount {0}"), {Line.MountPoint}));
        return kFailed;
    case TServeEnd::LeftMounted:
        // In the background, standard error is gone: the system log has it.
        MountReport.Once(FormatText(Tr("cannot unmount {0}: it is left mounted with no program "
                                       "behind it; fusermount3 -u {0} unmounts it"),
                                    {Served.StillAt}));
        return kFailed;
    case TServeEnd::Unmounted:
        break;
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
