// quorvin-window-bench: how much a run costs through the window, against the same run through
// quorvin-unpack. The window must keep up: its list, bar and status line are updated in batches,
// while pending events still run once per entry so that the stop button answers.
//
//   quorvin-window-bench [ENTRIES [ENTRY_BYTES [REPEATS]]]     (defaults 100000 1024 3)

#include "desktop/TApplication.h"
#include "window/TFrmMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

void PutLE32(std::string& Bytes, std::uint32_t Value) {
    for (int i = 0; i < 4; ++i) {
        Bytes += static_cast<char>(Value >> (8 * i));
    }
}

// A sound archive of Count entries of Size bytes each.
void WriteArchive(const std::string& Path, int Count, int Size) {
    std::string Bytes = "SND";
    Bytes += '\0';
    PutLE32(Bytes, static_cast<std::uint32_t>(Count));
    Bytes.resize(256, '\0');
    const std::uint32_t DataStart = 256 + 12 * static_cast<std::uint32_t>(Count);
    for (int i = 0; i < Count; ++i) {
        PutLE32(Bytes, 0x20);
        PutLE32(Bytes, DataStart + static_cast<std::uint32_t>(i * Size));
        PutLE32(Bytes, static_cast<std::uint32_t>(Size));
    }
    for (int i = 0; i < Count; ++i) {
        Bytes.append(static_cast<std::size_t>(Size), static_cast<char>('a' + i % 26));
    }
    std::ofstream(Path, std::ios::binary).write(Bytes.data(), static_cast<long>(Bytes.size()));
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double TimeCli(const std::string& Program, const std::string& Archive, const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> Argv = {const_cast<char*>(Program.c_str()),
                               const_cast<char*>(Archive.c_str()), const_cast<char*>(Dir.c_str()),
                               nullptr};
    const auto Start = TClock::now();
    pid_t Pid = 0;
    if (posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    int Status = 0;
    waitpid(Pid, &Status, 0);
    const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    posix_spawn_file_actions_destroy(&Actions);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "quorvin-unpack failed\n");
        std::exit(1);
    }
    return Seconds;
}

double TimeWindow(quorvin::TFrmMain& Form, const std::string& Archive, const std::string& Dir,
                  int Count) {
    Form.edtPak.SetText(Archive);
    Form.edtExt.SetText(Dir);
    const auto Start = TClock::now();
    Form.btnExtract.Click();
    const std::vector<std::string> Lines = Form.memLog.Lines();
    const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
    // Every line is there, in order.
    bool Whole = static_cast<int>(Lines.size()) == Count;
    const int Digits = static_cast<int>(std::to_string(Count).size());
    for (int i = 0; Whole && i < Count; i += std::max(1, Count / 1000)) {
        std::string Name = std::to_string(i);
        Name.insert(0, static_cast<std::size_t>(Digits) - Name.size(), '0');
        Whole = Lines[static_cast<std::size_t>(i)] == Dir + "/" + Name + ".wav";
    }
    if (!Whole || !Form.Stopped()) {
        std::fprintf(stderr, "the window's list is not complete and in order\n");
        std::exit(1);
    }
    return Seconds;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int Count = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int Size = argc > 2 ? std::atoi(argv[2]) : 1024;
    const int Repeats = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::string Cli = (fs::path(argv[0]).parent_path() / "quorvin-unpack").string();

    const fs::path Work =
        fs::temp_directory_path() / ("quorvin-window-bench-" + std::to_string(getpid()));
    fs::create_directories(Work);
    const std::string Archive = (Work / "sound.pak").string();
    WriteArchive(Archive, Count, Size);

    int Argc = 1;
    quorvin::TApplication App(Argc, argv);
    App.SetTitle("Quorvin");
    auto& Form = App.CreateForm<quorvin::TFrmMain>();
    Form.Show();
    App.ProcessMessages();

    std::vector<double> CliTimes, WindowTimes;
    for (int i = 0; i < Repeats; ++i) {
        const std::string Dir = (Work / "out").string();
        fs::remove_all(Dir);
        CliTimes.push_back(TimeCli(Cli, Archive, Dir));
        fs::remove_all(Dir);
        WindowTimes.push_back(TimeWindow(Form, Archive, Dir, Count));
    }
    fs::remove_all(Work);

    const double CliMedian = Median(CliTimes);
    const double WindowMedian = Median(WindowTimes);
    std::printf("%d entries of %d bytes, median of %d\n", Count, Size, Repeats);
    std::printf("  quorvin-unpack  %8.3f s  %6.1f us/entry\n", CliMedian, 1e6 * CliMedian / Count);
    std::printf("  window          %8.3f s  %6.1f us/entry\n", WindowMedian,
                1e6 * WindowMedian / Count);
    std::printf("  ratio           %8.2f    (target at most 1.50)\n", WindowMedian / CliMedian);
    return 0;
}
