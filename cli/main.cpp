// quorvin-unpack ARCHIVE FOLDER: one unpacking run from the command line, the same run the
// window makes, with the same files and the same log; and the archive tool around it: a list of
// the entries, a check of the archive, a pick of entries, the game's headers cut off.

#include "archive/PayloadNames.h"
#include "archive/TableSurvey.h"
#include "cli/CheckReport.h"
#include "cli/CommandLine.h"
#include "cli/FinishOutput.h"
#include "cli/Language.h"
#include "cli/Listing.h"
#include "cli/StopSignals.h"
#include "cli/TConsoleStreams.h"
#include "cli/TConsoleUnpacker.h"
#include "cli/UnpackCommand.h"
#include "cli/Usage.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/Translation.h"

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include "runtime/win32/WideText.h"
#endif

namespace {

using namespace quorvin;

void Report(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-unpack: %s\n", Msg.c_str());
}

int FailUsage(const std::string& Msg) {
    std::fprintf(stderr, "quorvin-unpack: %s\n%s%s\n", Msg.c_str(), SynopsisText().c_str(),
                 Tr("Try 'quorvin-unpack --help' for more.").c_str());
    return kFailed;
}

int Finish(TExitStatus Status) {
    return FinishOutput("quorvin-unpack", Status);
}

// --list and --test: the table read in one pass, the archive shared with other readers and never
// written.
int Inspect(const TCommandLine& Line) {
    try {
        const TTableSurvey Survey = SurveyArchive(Line.Archive);
        if (Line.Command == TCommand::List) {
            const TListForm Form = Line.Tsv ? TListForm::Tsv : TListForm::Aligned;
            if (!Line.CutHeaders) {
                PrintListing(stdout, Survey, Form);
                return Finish(kCompleted);
            }
            // The names a run with the same options gives: each entry is searched for its payload.
            TFileStream Stream(Line.Archive, TFileSharing::Readers);
            const std::vector<std::string> Names = PayloadNames(
                Stream, Survey, Line.Convert ? TPayloadMode::Convert : TPayloadMode::CutHeaders);
            PrintListing(stdout, Survey, Form, &Names);
            return Finish(kCompleted);
        }
        const TReportDetail Detail = Line.Quiet     ? TReportDetail::Quiet
                                     : Line.Verbose ? TReportDetail::Verbose
                                                    : TReportDetail::Normal;
        return Finish(PrintCheckReport(stdout, Survey, Detail) ? kDamaged : kCompleted);
    } catch (const TArchiveRefused& Error) {
        Report(Error.ConsoleText());
        return kRefused;
    } catch (const std::exception& Error) {
        std::fflush(stdout);
        Report(ConsoleErrorText(Error));
        return kFailed;
    }
}

// The program, given its arguments (the program's name left out) in UTF-8.
int Main(const std::vector<std::string>& Args) {
    const TConsoleStreams Console;
    SpeakUserLanguage();
    TCommandLine Line;
    try {
        Line = ParseCommandLine(Args);
    } catch (const TUsageError& Error) {
        return FailUsage(Error.what());
    }
    switch (Line.Command) {
    case TCommand::Help:
        std::fputs(HelpText().c_str(), stdout);
        return Finish(kCompleted);
    case TCommand::Version:
        std::puts("quorvin-unpack " QUORVIN_VERSION);
        return Finish(kCompleted);
    case TCommand::List:
    case TCommand::Test:
        return Inspect(Line);
    case TCommand::Unpack:
        break;
    }

    // A folder given that is an archive, where the archive given is none: the two swapped. Only a
    // folder the user named is looked at, not the one named after the archive.
    if (Line.Folder != DefaultFolderFor(Line.Archive)) {
        if (const auto Swapped = SwappedArgumentsText(Line.Archive, Line.Folder)) {
            Report(*Swapped);
            return Finish(kRefused);
        }
    }

    TConsoleStreams::OutliveClosedReaders();
    TProgressLine Progress(stderr, Console.ErrShowsProgress() && !Line.Quiet);
    TConsoleUnpacker Unpacker(stdout, stderr, Progress, Console.OutIsTerminal());
    Unpacker.Quiet(Line.Quiet);
    if (!Line.Entries.empty()) {
        Unpacker.SelectEntries(TEntrySelection(Line.Entries));
    }
    Unpacker.CutHeaders(Line.CutHeaders);
    Unpacker.ConvertPayloads(Line.Convert);
    Unpacker.KeepOldFiles(Line.KeepOldFiles);
    Unpacker.FlushAtEnd(Line.Sync);
    const TStopTarget StopTarget(Unpacker);
    CatchStopSignals();

    return RunUnpackCommand(Unpacker, stdout, Line.Archive, Line.Folder);
}

} // namespace

#ifdef _WIN32
// The arguments as the system has them, in UTF-16, whatever the code page of the console.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> Args;
    for (int i = 1; i < argc; ++i) {
        Args.push_back(win32::Utf8FromWide(argv[i]));
    }
    return Main(Args);
}
#else
int main(int argc, char** argv) {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
