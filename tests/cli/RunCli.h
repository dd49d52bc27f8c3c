#pragma once

// A command-line program as its users run it: a child process with its own standard streams (the
// system's side: posix/RunCli.cpp, win32/RunCli.cpp). The program is the one the test program is
// built for, QUORVIN_CLI_PROGRAM: quorvin-unpack, or quorvin-pack.

#include <string>
#include <vector>

namespace quorvin::test {

struct TResult {
    int Status = -1;
    std::string Out, Err;
};

// What happens once the first line of the child's standard output has arrived.
enum class TAfterFirstLine {
    Nothing,
    // The child gets a user's Ctrl+C (SIGINT; on Windows the console's Ctrl+C event).
    Interrupt,
    // The reader of its standard output goes, as `head -1` does: Out holds what came before.
    CloseOutput,
};

// Runs the program with Args, in UTF-8.
TResult RunCli(const std::vector<std::string>& Args,
               TAfterFirstLine AfterFirstLine = TAfterFirstLine::Nothing);

} // namespace quorvin::test
