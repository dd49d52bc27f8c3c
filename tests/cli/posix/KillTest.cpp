// quorvin-unpack killed outright (SIGKILL: no handler runs, nothing is cleaned up) at random
// moments of a run over many small entries and one big one: whatever stands under an output name
// is complete and exact, no temporary file is to be seen, and a run over the same folder
// afterwards completes and leaves none either.

#include "runtime/FileSystem.h"
#include "tests/support/TestFiles.h"
#include "tools/PakBuilder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace quorvin::test {
namespace {

constexpr int kSmall = 2000;
constexpr int kBig = kSmall / 2; // the index of the big entry, amid the small ones
constexpr std::size_t kBigSize = 48 << 20;

std::string EntryBytes(int Index) {
    const std::size_t Size = Index == kBig ? kBigSize : 1000 + Index % 50;
    std::string Bytes(Size, '\0');
    for (std::size_t i = 0; i < Size; ++i) {
        Bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(Index) * 7 + i / 4093));
    }
    return Bytes;
}

// Starts quorvin-unpack on Archive into Dir, its streams sent nowhere.
pid_t StartUnpack(const std::string& Archive, const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> Argv{const_cast<char*>(QUORVIN_UNPACK), const_cast<char*>(Archive.c_str()),
                            const_cast<char*>(Dir.c_str()), nullptr};
    pid_t Pid = -1;
    const int Spawned = posix_spawn(&Pid, QUORVIN_UNPACK, &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    return Spawned == 0 ? Pid : -1;
}

// The wait status of the child.
int Wait(pid_t Pid) {
    int Status = 0;
    while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
    }
    return Status;
}

// Every name in Dir but the log is an output name holding exactly its entry's bytes; returns how
// many there are.
int CheckOutputs(const std::string& Dir, const std::map<std::string, std::string>& Expected) {
    int Count = 0;
    for (const std::string& Name : ListDir(Dir)) {
        if (Name == "Extract.log") {
            continue;
        }
        const auto Entry = Expected.find(Name);
        if (Entry == Expected.end()) {
            ADD_FAILURE() << "not an output name: " << Name;
            continue;
        }
        ++Count;
        EXPECT_TRUE(ReadFile(Dir + PathDelim + Name) == Entry->second) << Name << " is not whole";
    }
    return Count;
}

TEST(KilledRun, LeavesOnlyWholeFilesAndNoTemporaryOne) {
    TTempDir Temp;
    TPakBuilder Builder("SND");
    std::map<std::string, std::string> Expected;
    const int Digits = static_cast<int>(std::to_string(kSmall).size());
    for (int i = 0; i < kSmall; ++i) {
        std::string Bytes = EntryBytes(i);
        std::string Name = std::to_string(i);
        Name.insert(0, static_cast<std::size_t>(Digits) - Name.size(), '0');
        Expected[Name + ".wav"] = Bytes;
        Builder.Entry(0x20, std::move(Bytes));
    }
    const std::string Archive = Temp / "sound.pak";
    WriteFile(Archive, Builder.Build());

    // How long a whole run takes here, so that the kills fall before, within and after the big
    // entry; not a measurement.
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Whole = StartUnpack(Archive, Temp / "whole");
    ASSERT_GT(Whole, 0);
    ASSERT_EQ(Wait(Whole), 0);
    const auto RunTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - Start);
    EXPECT_EQ(CheckOutputs(Temp / "whole", Expected), kSmall);

    const unsigned Seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<long> Delay(0, RunTime.count());
    for (int Kill = 0; Kill < 6; ++Kill) {
        SCOPED_TRACE("kill " + std::to_string(Kill));
        const std::string Dir = Temp / ("out" + std::to_string(Kill));
        const pid_t Pid = StartUnpack(Archive, Dir);
        ASSERT_GT(Pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(Delay(Random)));
        kill(Pid, SIGKILL);
        Wait(Pid);
        if (!std::filesystem::exists(FsPath(Dir))) {
            continue; // killed before it made the folder
        }
        CheckOutputs(Dir, Expected);

        // The next run over what the killed one left replaces every file it finds.
        const pid_t Again = StartUnpack(Archive, Dir);
        ASSERT_GT(Again, 0);
        EXPECT_EQ(Wait(Again), 0);
        EXPECT_EQ(CheckOutputs(Dir, Expected), kSmall);
        std::filesystem::remove_all(FsPath(Dir));
    }
}

} // namespace
} // namespace quorvin::test
