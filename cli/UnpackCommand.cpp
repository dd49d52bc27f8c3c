#include "cli/UnpackCommand.h"

#include "cli/TConsoleStreams.h"
#include "cli/TConsoleUnpacker.h"
#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <cerrno>

namespace quorvin {

TExitStatus RunUnpackCommand(TConsoleUnpacker& Unpacker, std::FILE* Out, const std::string& PakFile,
                             const std::string& Dir) {
    try {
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
        std::fflush(Out);
        Unpacker.Report(ConsoleErrorText(Error));
    }
    return kFailed;
}

} // namespace quorvin
