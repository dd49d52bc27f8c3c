/*
 * Flushes standard output before the status is final: buffered text may fail only now, and ferror
 * also catches a write that failed earlier.
 */
#include "cli/FinishOutput.h"

#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <cerrno>
#include <cstdio>

namespace quorvin {

int FinishOutput(const char* Program, TExitStatus Status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: %s\n", Program,
                     FormatText(Tr("cannot write the output: {0}"), {SystemReason(errno)}).c_str());
        return kFailed;
    }
    return Status;
}

} // namespace quorvin
