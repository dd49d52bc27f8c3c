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
    // The child gets one stop twice in a row, as `timeout -s INT` sends it to the program and to
    // its process group: SIGINT and at once SIGTERM (two signals of one kind may become one before
    // the child takes the first); on Windows two Ctrl+C events.
    InterruptTwice,
    // The reader of its standard output goes, as `head -1` does: Out holds what came before.
    CloseOutput,
    // The child gets a Ctrl+C once the first line of its standard error has arrived, whatever its
    // standard output holds: for a program that lists what it did only at its end.
    InterruptAtFirstMessage,
};

// The language the child is run in: its locale on Linux (LANG=C.UTF-8 or ru_RU.UTF-8, every other
// locale setting of the environment left out); on Windows the interface language, which a child
// has from its parent: the test program's own (under Wine, set by LANG or LC_ALL when it starts).
enum class TLanguage { English, Russian };

// Whether a child can be run in Language here: always on Linux; on Windows, in the test
// program's own language only.
bool CanRunIn(TLanguage Language);

// Runs the program with Args, in UTF-8. Whatever the tests' own locale, the child speaks
// Language; std::logic_error when it cannot (CanRunIn).
TResult RunCli(const std::vector<std::string>& Args,
               TAfterFirstLine AfterFirstLine = TAfterFirstLine::Nothing,
               TLanguage Language = TLanguage::English);

// The same, in Language.
inline TResult RunCli(const std::vector<std::string>& Args, TLanguage Language) {
    return RunCli(Args, TAfterFirstLine::Nothing, Language);
}

// The same, the program started without a standard output at all, as `PROGRAM >&-` starts it.
TResult RunCliWithoutOutput(const std::vector<std::string>& Args);

} // namespace quorvin::test
