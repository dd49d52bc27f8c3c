/*
 * Guards and runs the unpack command. SwappedArgumentsText looks at the two paths before a run and
 * words a refusal if they seem to be in the wrong order. RunUnpackCommand makes the run, flushes
 * the list of files and turns the outcome, or an exception, into the exit status.
 */
#include "cli/UnpackCommand.h"

#include "archive/ArchiveHeader.h"
#include "cli/TConsoleStreams.h"
#include "cli/TConsoleUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/TError.h"
#include "runtime/TFileStream.h"
#include "runtime/Translation.h"

#include <cerrno>

namespace quorvin {

std::optional<std::string> SwappedArgumentsText(const std::string& PakFile,
                                                const std::string& Dir) {
    // Goes on only for a call like "quorvin-unpack out sound.pak", where the first path is no file
    // and the second is one.
    if (FileExists(PakFile) || !FileExists(Dir)) {
        return std::nullopt;
    }
    try {
        TFileStream Stream(Dir, TFileSharing::Everyone);
        if (!ReadArchiveHeader(Stream)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {
        // A file that cannot be read is no archive to point to.
        return std::nullopt;
    }
    return FormatText(FolderExists(PakFile)
                          ? Tr("{0}: is a folder, not an archive; {1} is an archive: the archive "
                               "comes first (quorvin-unpack ARCHIVE FOLDER)")
                          : Tr("{0}: no such file; {1} is an archive: the archive comes first "
                               "(quorvin-unpack ARCHIVE FOLDER)"),
                      {PakFile, Dir});
}

TExitStatus RunUnpackCommand(TConsoleUnpacker& Unpacker, std::FILE* Out, const std::string& PakFile,
                             const std::string& Dir) {
    try {
        // Paths may still wait in the stream's buffer, so a failed write can first show at the
        // flush below. Such a failure replaces the run's own outcome with kFailed.
        const auto Outcome = Unpacker.Run(PakFile, Dir);
        // A list that lost its reader is no failure of the run, whose own status stands.
        if (std::fflush(Out) != 0 && !Unpacker.ListReaderGone() &&
            !TConsoleStreams::OutputHasGone(errno)) {
            Unpacker.Report(
                FormatText(Tr("cannot write the list of files: {0}"), {SystemReason(errno)}));
            return kFailed;
        }
        switch (Outcome) {
        case TConsoleUnpacker::TOutcome::Completed:
            return kCompleted;
        case TConsoleUnpacker::TOutcome::Damaged:
            return kDamaged;
        case TConsoleUnpacker::TOutcome::Refused:
            return kRefused;
        case TConsoleUnpacker::TOutcome::Stopped:
            return kStopped;
        }
    } catch (const std::exception& Error) {
        // Sends out the paths listed so far ahead of the message. The result is not checked, since
        // the status is kFailed either way.
        std::fflush(Out);
        Unpacker.Report(ConsoleErrorText(Error));
    }
    return kFailed;
}

} // namespace quorvin
