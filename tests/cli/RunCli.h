#pragma once

// quorvin-unpack as its users run it: a child process with its own standard streams (the
// system's side: posix/RunCli.cpp, win32/RunCli.cpp).

#include <string>
#include <vector>

namespace quorvin::test {

struct TResult {
    int Status = -1;
    std::string Out, Err;
};

// Runs quorvin-unpack with Args, in UTF-8. With StopAfterFirstLine, the child gets a user's
// Ctrl+C (SIGINT; on Windows the console's Ctrl+C event) once the first line of its standard
// output has arrived.
TResult RunCli(const std::vector<std::string>& Args, bool StopAfterFirstLine = false);

} // namespace quorvin::test
