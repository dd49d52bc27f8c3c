/*
 * Starts the program with posix_spawn, gathers its output and error streams through two pipes, and
 * folds its wait status into one number. Both public runners go through Run, which takes the
 * child's environment from EnvironmentFor. A single poll loop serves both pipes, so a child that
 * fills one is not left blocked while the other is read. The same loop acts on the child once the
 * awaited first line is in, and the child is waited for only after both streams are done.
 */
#include "tests/cli/RunCli.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvin::test {

namespace {

// The tests' environment without its locale settings, and the locale of Language.
std::vector<std::string> EnvironmentFor(TLanguage Language) {
    std::vector<std::string> Variables;
    for (char** Variable = environ; *Variable != nullptr; ++Variable) {
        const std::string_view Text(*Variable);
        // LC_ALL and the other LC_ variables outrank LANG, and LANGUAGE outranks it for gettext
        // messages, so one left over could undo the LANG added below.
        if (!Text.starts_with("LANG=") && !Text.starts_with("LANGUAGE=") &&
            !Text.starts_with("LC_")) {
            Variables.emplace_back(Text);
        }
    }
    Variables.emplace_back(Language == TLanguage::Russian ? "LANG=ru_RU.UTF-8" : "LANG=C.UTF-8");
    return Variables;
}

// The child, its standard output a pipe or, without WithOutput, closed.
TResult Run(const std::vector<std::string>& Args, TAfterFirstLine AfterFirstLine,
            TLanguage Language, bool WithOutput) {
    int OutPipe[2], ErrPipe[2];
    // With O_CLOEXEC the child keeps only the copies that dup2 makes. Otherwise it would hold a
    // read end of its own output, and closing ours for CloseOutput would not break the pipe.
    if (pipe2(OutPipe, O_CLOEXEC) != 0 || pipe2(ErrPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    if (WithOutput) {
        posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addclose(&Actions, STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], STDERR_FILENO);
    std::vector<char*> Argv{const_cast<char*>(QUORVIN_CLI_PROGRAM)};
    for (const auto& Arg : Args) {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    std::vector<std::string> Environment = EnvironmentFor(Language);
    std::vector<char*> Envp;
    // Envp points into the strings of Environment, which must therefore stay unchanged until the
    // spawn is over.
    for (std::string& Variable : Environment) {
        Envp.push_back(Variable.data());
    }
    Envp.push_back(nullptr);
    pid_t Pid = 0;
    const int Spawned =
        posix_spawn(&Pid, QUORVIN_CLI_PROGRAM, &Actions, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Actions);
    // A pipe reports its end only when no write end is open, so with these two kept the loop below
    // would never finish.
    close(OutPipe[1]);
    close(ErrPipe[1]);
    if (Spawned != 0) {
        throw std::runtime_error("spawn failed");
    }

    TResult Result;
    pollfd Fds[2] = {{OutPipe[0], POLLIN, 0}, {ErrPipe[0], POLLIN, 0}};
    std::string* Sinks[2] = {&Result.Out, &Result.Err};
    int Open = 2;
    while (Open > 0) {
        poll(Fds, 2, -1);
        for (int i = 0; i < 2; ++i) {
            // A closed stream has fd -1, which poll skips. Any event counts, not just POLLIN,
            // because a hang-up may come alone and the read must then find the end.
            if (Fds[i].fd < 0 || Fds[i].revents == 0) {
                continue;
            }
            char Chunk[4096];
            const ssize_t Got = read(Fds[i].fd, Chunk, sizeof Chunk);
            if (Got <= 0) {
                close(Fds[i].fd);
                Fds[i].fd = -1;
                --Open;
                continue;
            }
            Sinks[i]->append(Chunk, static_cast<std::size_t>(Got));
            // The stream whose first line is waited for.
            const int Watched = AfterFirstLine == TAfterFirstLine::InterruptAtFirstMessage ? 1 : 0;
            // The search covers all the text so far, as a first line may arrive in several pieces.
            if (i != Watched || AfterFirstLine == TAfterFirstLine::Nothing ||
                Sinks[i]->find('\n') == std::string::npos) {
                continue;
            }
            if (AfterFirstLine == TAfterFirstLine::InterruptTwice) {
                kill(Pid, SIGINT);
                kill(Pid, SIGTERM);
            } else if (AfterFirstLine != TAfterFirstLine::CloseOutput) {
                kill(Pid, SIGINT);
            } else {
                close(Fds[0].fd);
                Fds[0].fd = -1;
                --Open;
            }
            // The action happens once; later pieces are only collected.
            AfterFirstLine = TAfterFirstLine::Nothing;
        }
    }
    int Status = 0;
    waitpid(Pid, &Status, 0);
    // A death by signal is reported as shells do: SIGINT, 2, gives 130, the same as a program that
    // exits with 130 itself.
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    return Result;
}

} // namespace

bool CanRunIn(TLanguage) {
    return true;
}

TResult RunCli(const std::vector<std::string>& Args, TAfterFirstLine AfterFirstLine,
               TLanguage Language) {
    return Run(Args, AfterFirstLine, Language, true);
}

TResult RunCliWithoutOutput(const std::vector<std::string>& Args) {
    return Run(Args, TAfterFirstLine::Nothing, TLanguage::English, false);
}

} // namespace quorvin::test
