#include "cli/TConsoleStreams.h"

#include <unistd.h>

namespace quorvin {

TConsoleStreams::TConsoleStreams()
    : FOutIsTerminal(isatty(STDOUT_FILENO) == 1), FErrShowsProgress(isatty(STDERR_FILENO) == 1) {}

TConsoleStreams::~TConsoleStreams() = default;

} // namespace quorvin
