// quorvin-window-bench: what a run costs through the window, against the same run through
// quorvin-unpack, side by side: each repetition times both on the same archive, into a fresh
// empty folder, the side that goes first changing every time. The window must keep up (its
// list, bar and status line are drawn in batches) and must never stop running its events for
// long: the bench also keeps the longest stretch in which the window ran none.
//
// By default it measures on two of Qt's platforms, each in a child process of its own: offscreen,
// and xcb on an X server it starts (Xvfb), where the window really draws. A measurement, not a
// test: the exit status is 0 whatever the figures, 1 when something could not be measured (or
// the window's list was wrong), 2 on a mistake in the arguments.

#include "bench/BenchFolder.h"
#include "bench/ChildRun.h"
#include "bench/Statistics.h"
#include "bench/Workloads.h"
#include "bench/window/EventGaps.h"
#include "desktop/TApplication.h"
#include "window/TFrmMain.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvin;

constexpr const char* kUsage =
    "Usage: quorvin-window-bench [--reps N] [--cold] [--platform offscreen|xcb] [WORKLOAD...]\n"
    "\n"
    "Workloads: small (100000 x 1 KiB), medium (10000 x 64 KiB), big (8 x 128 MiB);\n"
    "all of them by default.\n"
    "\n"
    "  --reps N       timed repetitions of each side (default 5)\n"
    "  --cold         drop the archive from the page cache before every timed run\n"
    "  --platform P   measure on this Qt platform only, in this process; by default both\n"
    "                 offscreen and xcb (on an Xvfb of the bench's own), each in a child\n";

// The window may cost this much more than the command line at most...
constexpr double kRatioTarget = 1.10;
// ...and may go this long without running its events at most.
constexpr double kStretchTarget = 0.100;

struct TOptions {
    std::vector<const TWorkload*> Loads;
    int Reps = 5;
    bool Cold = false;
    std::string Platform;
    // The arguments a child gets, besides its platform.
    std::vector<std::string> Passed;
};

bool ParseOptions(int argc, char** argv, TOptions& Options) {
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        const bool HasValue = i + 1 < argc;
        if (Arg == "--reps" && HasValue) {
            Options.Reps = std::max(1, std::atoi(argv[++i]));
            Options.Passed.insert(Options.Passed.end(), {Arg, argv[i]});
        } else if (Arg == "--cold") {
            Options.Cold = true;
            Options.Passed.push_back(Arg);
        } else if (Arg == "--platform" && HasValue) {
            Options.Platform = argv[++i];
        } else if (const TWorkload* Load = FindWorkload(Arg)) {
            Options.Loads.push_back(Load);
            Options.Passed.push_back(Arg);
        } else {
            std::fprintf(stderr, "quorvin-window-bench: unknown argument %s\n", Arg.c_str());
            return false;
        }
    }
    if (Options.Loads.empty()) {
        for (const char* Name : {"small", "medium", "big"}) {
            Options.Loads.push_back(FindWorkload(Name));
        }
    }
    return true;
}

// --- The measuring side: one platform, in this process. ---------------------------------------

struct TWindowRun {
    double Seconds = 0;
    double CpuSeconds = 0;
    double Stretch = 0;
    long Passes = 0;
};

// The path the window lists for entry Index of Load.
std::string ListedPath(const std::string& Dir, const TWorkload& Load, std::int32_t Index) {
    std::string Number = std::to_string(Index);
    const std::size_t Digits = std::to_string(Load.Count).size();
    Number.insert(0, Digits - std::min(Digits, Number.size()), '0');
    return Dir + "/" + Number + ".wav";
}

TWindowRun RunWindow(TFrmMain& Form, TEventGaps& Gaps, const std::string& Archive,
                     const std::string& Dir, const TWorkload& Load) {
    Form.edtPak.SetText(Archive);
    Form.edtExt.SetText(Dir);
    Application->ProcessMessages();
    TWindowRun Run;
    const double CpuBefore = OwnCpuSeconds();
    // The run, and the last of its lines on their way to the list.
    Run.Seconds = TimeSeconds([&] {
        Gaps.Start();
        Form.btnExtract.Click();
        Form.memLog.Refresh();
        Run.Stretch = Gaps.Stop();
    });
    Run.CpuSeconds = OwnCpuSeconds() - CpuBefore;
    Run.Passes = Gaps.Passes();

    const std::vector<std::string> Lines = Form.memLog.Lines();
    bool Whole = std::ssize(Lines) == Load.Count && Form.Stopped();
    for (std::int32_t i = 0; Whole && i < Load.Count; ++i) {
        Whole = Lines[static_cast<std::size_t>(i)] == ListedPath(Dir, Load, i);
    }
    if (!Whole) {
        throw std::runtime_error("the window's list is not every path in order");
    }
    return Run;
}

TChildUsage RunCommandLine(const std::string& Archive, const std::string& Dir) {
    const TChildUsage Child = RunChild(ProgramFolder() + "/quorvin-unpack", {Archive, Dir});
    if (Child.Status != 0) {
        throw std::runtime_error("quorvin-unpack ended with status " +
                                 std::to_string(Child.Status));
    }
    return Child;
}

void MeasureWorkload(const TWorkload& Load, const TOptions& Options, TFrmMain& Form,
                     TEventGaps& Gaps) {
    const std::string Name(Load.Name);
    const std::uint64_t Needed = 3 * static_cast<std::uint64_t>(Load.ArchiveBytes());
    if (FreeBytes("/tmp") < Needed) {
        std::printf("%-9s %-7s skipped: not enough room in /tmp\n", Options.Platform.c_str(),
                    Name.c_str());
        return;
    }
    const TBenchFolder Folder(false);
    const std::string Archive = Folder / "bench.pak";
    const std::string Out = Folder / "out";
    WriteBenchArchive(Archive, Load);

    std::vector<double> CliSeconds, WindowSeconds, CliCpu, WindowCpu, Stretches;
    for (int Rep = 0; Rep < Options.Reps; ++Rep) {
        for (const bool IsWindow : {Rep % 2 == 0, Rep % 2 != 0}) {
            MakeEmptyFolder(Out);
            FlushFileSystem(Folder.Path());
            if (Options.Cold) {
                DropCachedPages(Archive);
            }
            if (IsWindow) {
                const TWindowRun Run = RunWindow(Form, Gaps, Archive, Out, Load);
                WindowSeconds.push_back(Run.Seconds);
                WindowCpu.push_back(Run.CpuSeconds);
                Stretches.push_back(Run.Stretch);
                std::fprintf(stderr,
                             "quorvin-window-bench: %s %s: window %.3f s (cpu %.3f s), longest "
                             "stretch without events %.1f ms (%ld passes)\n",
                             Options.Platform.c_str(), Name.c_str(), Run.Seconds, Run.CpuSeconds,
                             Run.Stretch * 1e3, Run.Passes);
            } else {
                const TChildUsage Cli = RunCommandLine(Archive, Out);
                CliSeconds.push_back(Cli.Seconds);
                CliCpu.push_back(Cli.CpuSeconds);
                std::fprintf(stderr,
                             "quorvin-window-bench: %s %s: quorvin-unpack %.3f s (cpu %.3f s)\n",
                             Options.Platform.c_str(), Name.c_str(), Cli.Seconds, Cli.CpuSeconds);
            }
        }
    }
    RemoveFolder(Out);

    const double Cli = Median(CliSeconds);
    const double Window = Median(WindowSeconds);
    // The two sides of a repetition ran back to back; this machine's pace drifts by a third over
    // a minute, so each repetition is its own comparison, and the ratio is their median.
    const double Ratio = MedianRatio(WindowSeconds, CliSeconds);
    const double CpuRatio = MedianRatio(WindowCpu, CliCpu);
    const double Stretch = Largest(Stretches);
    std::printf("%-9s %-7s %7d %9d %4d %8.3f %8.3f %6.3f %5s %9.3f %10.1f %5s\n",
                Options.Platform.c_str(), Name.c_str(), Load.Count, Load.EntrySize, Options.Reps,
                Cli, Window, Ratio, Ratio <= kRatioTarget ? "PASS" : "OVER", CpuRatio,
                Stretch * 1e3, Stretch <= kStretchTarget ? "PASS" : "OVER");
    std::fflush(stdout);
}

int MeasureHere(char** argv, const TOptions& Options) {
    setenv("QT_QPA_PLATFORM", Options.Platform.c_str(), 1);
    int Argc = 1;
    TApplication App(Argc, argv);
    App.SetTitle("Quorvin");
    auto& Form = App.CreateForm<TFrmMain>();
    Form.Show();
    App.ProcessMessages();
    TEventGaps Gaps;
    int Status = 0;
    for (const TWorkload* Load : Options.Loads) {
        try {
            MeasureWorkload(*Load, Options, Form, Gaps);
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "quorvin-window-bench: %s %.*s: %s\n", Options.Platform.c_str(),
                         static_cast<int>(Load->Name.size()), Load->Name.data(), Error.what());
            Status = 1;
        }
    }
    return Status;
}

// --- The leading side: a child for each platform. ----------------------------------------------

// Runs this program again with Args, DISPLAY set to Display when it is not empty; its output
// goes where ours does. Returns its exit status.
int RunSelf(const std::vector<std::string>& Args, const std::string& Display) {
    std::vector<char*> Argv;
    const std::string Self = ProgramFolder() + "/quorvin-window-bench";
    Argv.push_back(const_cast<char*>(Self.c_str()));
    for (const std::string& Arg : Args) {
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    }
    Argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t Child = ::fork();
    if (Child < 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot fork");
    }
    if (Child == 0) {
        if (!Display.empty()) {
            ::setenv("DISPLAY", Display.c_str(), 1);
        }
        ::execv(Self.c_str(), Argv.data());
        ::_exit(127);
    }
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 1;
}

// An X server of the bench's own, on the first free display from :90, for as long as it lives.
class TVirtualScreen {
public:
    TVirtualScreen() {
        int Number = 90;
        while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(Number)) ||
               std::filesystem::exists("/tmp/.X" + std::to_string(Number) + "-lock")) {
            ++Number;
        }
        FDisplay = ":" + std::to_string(Number);
        const std::string Socket = "/tmp/.X11-unix/X" + std::to_string(Number);
        FPid = ::fork();
        if (FPid < 0) {
            throw std::system_error(errno, std::generic_category(), "Cannot fork");
        }
        if (FPid == 0) {
            const int Null = ::open("/dev/null", O_WRONLY);
            ::dup2(Null, STDOUT_FILENO);
            ::dup2(Null, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", FDisplay.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                     "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int Wait = 0; Wait < 200 && !std::filesystem::exists(Socket); ++Wait) {
            if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
                FPid = -1;
                throw std::runtime_error("Xvfb did not start");
            }
            ::usleep(50'000);
        }
        if (!std::filesystem::exists(Socket)) {
            throw std::runtime_error("Xvfb did not open " + Socket);
        }
    }
    TVirtualScreen(const TVirtualScreen&) = delete;
    TVirtualScreen& operator=(const TVirtualScreen&) = delete;
    ~TVirtualScreen() {
        if (FPid > 0) {
            ::kill(FPid, SIGTERM);
            ::waitpid(FPid, nullptr, 0);
        }
    }

    const std::string& Display() const { return FDisplay; }

private:
    std::string FDisplay;
    pid_t FPid = -1;
};

int MeasureEachPlatform(const TOptions& Options) {
    std::printf("The window against quorvin-unpack: median seconds of %d repetitions%s; the "
                "ratios are the median of each repetition's own (cpu: of processor time, user "
                "and system); the longest stretch without events is the worst repetition's.\n\n",
                Options.Reps, Options.Cold ? ", archive read from the disk" : "");
    std::printf("%-9s %-7s %7s %9s %4s %8s %8s %6s %5s %9s %10s %5s\n", "platform", "load",
                "entries", "bytes", "reps", "cli s", "window s", "ratio", "<1.10", "cpu ratio",
                "stretch ms", "<100");
    int Status = 0;
    std::vector<std::string> Args = Options.Passed;
    Args.insert(Args.begin(), {"--platform", "offscreen"});
    Status = std::max(Status, RunSelf(Args, ""));
    try {
        const TVirtualScreen Screen;
        Args[1] = "xcb";
        Status = std::max(Status, RunSelf(Args, Screen.Display()));
    } catch (const std::exception& Error) {
        std::printf("%-9s skipped: %s\n", "xcb", Error.what());
    }
    return Status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    TOptions Options;
    if (!ParseOptions(argc, argv, Options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        return Options.Platform.empty() ? MeasureEachPlatform(Options) : MeasureHere(argv, Options);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "quorvin-window-bench: %s\n", Error.what());
        return 1;
    }
}
