// quorvin-unpack as its users run it: a child process with its own standard streams.

#include "archive/ExtractLog.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

struct TResult {
    int Status = -1;
    std::string Out, Err;
};

// Runs quorvin-unpack with Args. OnFirstLine, when given, is called once the first line of
// standard output has arrived, with the child's process id.
TResult RunCli(const std::vector<std::string>& Args, void (*OnFirstLine)(pid_t) = nullptr) {
    int OutPipe[2], ErrPipe[2];
    if (pipe2(OutPipe, O_CLOEXEC) != 0 || pipe2(ErrPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], STDERR_FILENO);
    std::vector<char*> Argv{const_cast<char*>(QUORVIN_UNPACK)};
    for (const auto& Arg : Args) {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    pid_t Pid = 0;
    const int Spawned = posix_spawn(&Pid, QUORVIN_UNPACK, &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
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
            if (i == 0 && OnFirstLine != nullptr && Result.Out.find('\n') != std::string::npos) {
                OnFirstLine(Pid);
                OnFirstLine = nullptr;
            }
        }
    }
    int Status = 0;
    waitpid(Pid, &Status, 0);
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    return Result;
}

class TCli : public ::testing::Test {
protected:
    TTempDir Temp;
    const std::string PakPath = Temp / "sound.pak";
    const std::string OutDir = Temp / "out";
};

TEST_F(TCli, UnpacksAndListsEveryFile) {
    WriteFile(PakPath, TPakBuilder("SND").Entry(0x20, "wave").Empty().Entry(0x21, "mp3").Build());
    const TResult Result = RunCli({PakPath, OutDir});
    EXPECT_EQ(Result.Status, 0) << Result.Err;
    EXPECT_EQ(Result.Out, OutDir + "/0.wav\n" + OutDir + "/2.mp3\n");
    EXPECT_EQ(Result.Err, ""); // no progress bar when standard error is no terminal
    EXPECT_EQ(ReadFile(OutDir + "/0.wav"), "wave");
    EXPECT_EQ(ReadFile(OutDir + "/2.mp3"), "mp3");
    EXPECT_EQ(ReadFile(LogPath(OutDir)), "=== Start ===\r\n"
                                         "0.wav [00000100]: 00000124, 00000004\r\n"
                                         "2.mp3 [00000118]: 00000128, 00000003\r\n"
                                         "=== Finish ===\r\n");
}

TEST_F(TCli, ExitStatusTellsHowTheRunEnded) {
    WriteFile(PakPath, TPakBuilder("SND").Build());
    WriteFile(Temp / "texture.pak", TPakBuilder("XYZ").Build());
    WriteFile(Temp / "negative.pak", TPakBuilder("MDL").Count(-1).Build());
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string ErrStart;
    } Cases[] = {
        {{PakPath, OutDir}, 0, ""},
        {{"--", PakPath, Temp / "dashes"}, 0, ""},
        {{Temp / "none.pak", OutDir},
         1,
         "quorvin-unpack: Файл указан неверно [" + (Temp / "none.pak") + "]\n"},
        {{Temp / "texture.pak", OutDir},
         1,
         "quorvin-unpack: Данный тип PAK-файлов не поддерживается :(\n"},
        {{PakPath, ""}, 2, "quorvin-unpack: Unable to create directory\n"},
        {{Temp / "negative.pak", OutDir},
         2,
         "quorvin-unpack: Invalid progress bar range: maximum -1 is below minimum 0\n"},
        {{PakPath}, 2, "quorvin-unpack: an archive and a folder are needed\nUsage:"},
        {{PakPath, OutDir, "x"}, 2, "quorvin-unpack: too many arguments\nUsage:"},
        {{"--frobnicate", PakPath, OutDir}, 2, "quorvin-unpack: unknown option --frobnicate\n"},
    };
    for (const auto& Case : Cases) {
        const TResult Result = RunCli(Case.Args);
        EXPECT_EQ(Result.Status, Case.Status) << Result.Err;
        EXPECT_TRUE(Result.Err.starts_with(Case.ErrStart)) << Result.Err;
        EXPECT_EQ(Case.ErrStart.empty(), Result.Err.empty()) << Result.Err;
    }
}

TEST_F(TCli, AnswersHelpAndVersion) {
    const TResult Help = RunCli({"--help"});
    EXPECT_EQ(Help.Status, 0);
    EXPECT_TRUE(Help.Out.starts_with("Usage: quorvin-unpack [--] ARCHIVE FOLDER\n"));
    const TResult Version = RunCli({"--version"});
    EXPECT_EQ(Version.Status, 0);
    EXPECT_EQ(Version.Out, "quorvin-unpack " QUORVIN_VERSION_FOR_TEST "\n");
}

TEST_F(TCli, AnInterruptStopsAfterTheEntryInProgress) {
    // Far more output than a pipe holds, so the run is still going when the signal comes.
    constexpr int Count = 20'000;
    TPakBuilder Builder("SND");
    for (int i = 0; i < Count; ++i) {
        Builder.Entry(0x20, "x");
    }
    WriteFile(PakPath, Builder.Build());

    const TResult Result = RunCli({PakPath, OutDir}, [](pid_t Pid) { kill(Pid, SIGINT); });

    EXPECT_EQ(Result.Status, 130) << Result.Err;
    const auto Files = ListDir(OutDir);
    ASSERT_GT(Files.size(), 1u);
    EXPECT_LT(Files.size(), static_cast<std::size_t>(Count));
    // Every file listed was written and logged, and the log is closed by its finish line.
    const std::string Log = ReadFile(LogPath(OutDir));
    const auto Listed =
        static_cast<std::size_t>(std::count(Result.Out.begin(), Result.Out.end(), '\n'));
    EXPECT_EQ(Listed, Files.size() - 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(Log.begin(), Log.end(), '\n')), Listed + 2);
    EXPECT_TRUE(Log.ends_with("=== Finish ===\r\n"));
}

} // namespace
} // namespace quorvin::test
