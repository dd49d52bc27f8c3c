// quorvin-bench: how far the unpacking run stands above its floor, the bare system calls that
// make the same files and the same log, and how much memory quorvin-unpack takes. Each workload
// builds its archive in a folder of its own under /tmp, then times the run and the floor in turn,
// each into a fresh empty output folder, and prints the medians. A measurement, not a test: the
// exit status is 0 whatever the figures; a failure to measure makes it 1, a mistake in the
// arguments 2, and a stop (SIGINT or SIGTERM: the folders in /tmp are removed first) 130.

#include "bench/BenchFolder.h"
#include "bench/ChildRun.h"
#include "bench/ConvertBench.h"
#include "bench/FloorRun.h"
#include "bench/MountBench.h"
#include "bench/PackBench.h"
#include "bench/Statistics.h"
#include "bench/Workloads.h"
#include "cli/StopSignals.h"
#include "cli/TConsoleUnpacker.h"
#include "runtime/TError.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace quorvin;

// Turns the arguments into TOptions, has MeasureWorkload make one TResult for each workload in
// turn, and prints the tables from the whole list once the last one is done. Plain workloads are
// timed by the loop in MeasureWorkload; convert, mount and pack workloads go to measuring
// functions of their own, whose figures are fitted into the same TResult. A stop is seen through
// the shared flag StopSignalled(): ThrowIfStopAsked turns it into a TStopped, which unwinds
// MeasureWorkload, destroying its bench folder on the way, and ends the loop in main. The handlers
// must be in place before the first folder is made.
constexpr const char* kUsage =
    "Usage: quorvin-bench [--reps N] [--keep] [--only run|floor] [--no-cli] [--rerun]\n"
    "                     [--sync] [WORKLOAD...]\n"
    "\n"
    "Workloads: big (8 x 128 MiB), small (100000 x 1 KiB), medium (10000 x 64 KiB),\n"
    "textures (100000 x 1 KiB textures, their headers cut off: its floor is the\n"
    "plain run, which writes every entry whole), falsestarts (one texture of\n"
    "100 MB whose first 64 KiB are TGA headers that lead nowhere, cut the same\n"
    "way), pack (quorvin-pack over 1024 x 1 MiB with one entry grown, against\n"
    "cp of the archive); all of them by default. Only when named, as they take\n"
    "minutes and other programs: convert-textures (quorvin-unpack --convert of\n"
    "1000 run-length TGA textures of 256 x 256 with alpha, against --cut-headers\n"
    "followed by ImageMagick's mogrify -format png; with the bytes of the PNG\n"
    "files of both), convert-models (--convert of 1000 3D Studio models, against\n"
    "--cut-headers followed by assimp export once for each model).\n"
    "mount (quorvin-mount of 1000000 records: the time to mount and ls -l against\n"
    "--list; then 256 files of 1 MiB read through the mount against the archive)\n"
    "needs FUSE, and is skipped with a note where it cannot mount.\n"
    "\n"
    "  --reps N          timed repetitions of each side instead of the workload's own\n"
    "  --keep            leave the archives in /tmp (the path is printed)\n"
    "  --only run|floor  time one side only (to trace it, for instance)\n"
    "  --no-cli          skip the peak-memory runs of quorvin-unpack\n"
    "  --rerun           time runs into a folder that holds every file already\n"
    "                    (made untimed by the floor), instead of an empty one\n"
    "  --sync            time runs that write their files to the disk before they\n"
    "                    end, as quorvin-unpack --sync does (the floor does not)\n"
    "\n"
    "       quorvin-bench --write WORKLOAD PATH\n"
    "\n"
    "writes the archive of a workload to PATH, for measuring other programs on it.\n";

// PrintMemory passes a peak strictly below this: 32767 KiB is PASS, 32768 KiB is OVER.
constexpr long kMemoryTargetKiB = 32 * 1024;
// 128 + 2, the status a shell gives for a program ended by SIGINT; a SIGTERM ends the bench with
// the same one.
constexpr int kStoppedStatus = 130;

// A type of its own, so that main can tell a stop, which ends the loop, from a failure, which
// costs one workload. As it derives from std::exception, its handler must come before the general
// one.
class TStopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// Called after each step that a stop can cut short, before the figures of that step are used. It
// leaves the flag set, so a later call throws again.
void ThrowIfStopAsked() {
    if (StopSignalled()) {
        throw TStopped();
    }
}

struct TOptions {
    // Measured in this order; a workload named twice is measured twice.
    std::vector<const TWorkload*> Loads;
    // 0 leaves each workload its own number of repetitions.
    int Reps = 0;
    bool Keep = false;
    // TimeRun and TimeFloor are never both false, as ParseOptions refuses any other side. They
    // steer the repetition loop only: the convert, mount and pack measurements are not told of
    // them.
    bool TimeRun = true;
    bool TimeFloor = true;
    bool MeasureCli = true;
    // Has the floor fill the folder before each timed side, and makes PrintTimes judge by
    // RerunTarget instead of Target.
    bool Rerun = false;
    bool Sync = false;
};

// What one workload yields. Which members are filled depends on its kind, so the printers test
// Skipped, Mounted, Converted and Cli before they read the figures.
struct TResult {
    const TWorkload* Load = nullptr;
    // The reason nothing was measured, printed in place of the figures; empty when the workload
    // was measured.
    std::string Skipped;
    // One figure for each repetition, in order, so that the same index in RunSeconds and
    // FloorSeconds belongs to the same repetition.
    std::vector<double> RunSeconds;
    std::vector<double> FloorSeconds;
    // Overrides the ratio in PrintTimes: a side that did other work than its rival cannot pass.
    bool OutputsDiffer = false;
    // Empty with --no-cli, and for the pack and mount workloads, which return before the program
    // is run on its own.
    std::optional<TChildUsage> Cli;
    // The bench's anonymous memory just before it forked the program.
    long AnonymousAtFork = 0;
    // A convert workload's files and bytes; its times are RunSeconds (ours) and FloorSeconds
    // (the pair of programs a user would run).
    std::optional<TConvertFigures> Converted;
    // The mount workload's figures, printed apart.
    std::optional<TMountFigures> Mounted;
};

// Fills Options from the command line; false (with a message) on a mistake.
bool ParseOptions(int argc, char** argv, TOptions& Options) {
    for (int i = 1; i < argc; ++i) {
        const std::string Arg = argv[i];
        // An option that lacks its value fails its own test, falls through to the workload names
        // and is reported there as an unknown argument.
        const bool HasValue = i + 1 < argc;
        if (Arg == "--reps" && HasValue) {
            // atoi gives 0 for text that is no number, so "--reps x", "--reps 0" and "--reps -3"
            // all come out as 1 repetition.
            Options.Reps = std::max(1, std::atoi(argv[++i]));
        } else if (Arg == "--keep") {
            Options.Keep = true;
        } else if (Arg == "--only" && HasValue) {
            const std::string Side = argv[++i];
            // Both flags are set anew each time, so the last --only on the line decides.
            Options.TimeRun = Side == "run";
            Options.TimeFloor = Side == "floor";
            if (!Options.TimeRun && !Options.TimeFloor) {
                std::fprintf(stderr, "quorvin-bench: --only takes run or floor\n");
                return false;
            }
        } else if (Arg == "--no-cli") {
            Options.MeasureCli = false;
        } else if (Arg == "--rerun") {
            Options.Rerun = true;
        } else if (Arg == "--sync") {
            Options.Sync = true;
        } else if (const TWorkload* Load = FindWorkload(Arg)) {
            Options.Loads.push_back(Load);
        } else {
            std::fprintf(stderr, "quorvin-bench: unknown argument %s\n", Arg.c_str());
            return false;
        }
    }
    // No name given: all but the two convert workloads, so seven of the nine in kWorkloads. The
    // pointers stay valid because that array lives as long as the program.
    if (Options.Loads.empty()) {
        for (const TWorkload& Load : kWorkloads) {
            if (Load.Convert == TConvertLoad::None) {
                Options.Loads.push_back(&Load);
            }
        }
    }
    return true;
}

// The real run, as the command line makes it, with the list of paths going to PathSink; with
// CutHeaders, as --cut-headers makes it; with Sync, as --sync makes it.
void UnpackWithConsole(const std::string& PakFile, const std::string& Dir, std::FILE* PathSink,
                       bool CutHeaders = false, bool Sync = false) {
    TProgressLine Progress(stderr, false);
    TConsoleUnpacker Unpacker(PathSink, stderr, Progress, false);
    Unpacker.CutHeaders(CutHeaders);
    Unpacker.FlushAtEnd(Sync);
    // Declared after Unpacker and so destroyed before it: the stop target never outlives the
    // object it was given.
    const TStopTarget StopTarget(Unpacker);
    const auto Outcome = Unpacker.Run(PakFile, Dir);
    // A stop also leaves the run incomplete, so the flag is looked at first; otherwise a stop
    // would be reported as a failed workload and the bench would go on to the next.
    if (Outcome != TConsoleUnpacker::TOutcome::Completed) {
        ThrowIfStopAsked();
        throw TError("the run did not complete");
    }
    // Inside the timed call, so the paths still in the buffer are charged to this run and not left
    // for the next one, which shares the stream.
    std::fflush(PathSink);
}

// The shifts drop the remainder: 100'000'000 bytes give "95 MiB", 262'194 give "256 KiB", and
// anything under 1024 gives "0 KiB".
std::string FormatBytes(std::int64_t Bytes) {
    char Text[32];
    if (Bytes >= (std::int64_t{1} << 20)) {
        std::snprintf(Text, sizeof Text, "%lld MiB", static_cast<long long>(Bytes >> 20));
    } else {
        std::snprintf(Text, sizeof Text, "%lld KiB", static_cast<long long>(Bytes >> 10));
    }
    return Text;
}

// Checks what the workload needs before making a folder, so a skipped one writes nothing. An
// exception loses all figures of this workload, as Result is only handed over on return.
TResult MeasureWorkload(const TWorkload& Load, const TOptions& Options, std::FILE* PathSink) {
    TResult Result;
    Result.Load = &Load;
    if (Load.Convert != TConvertLoad::None) {
        Result.Skipped = MissingConvertTool(Load);
        if (!Result.Skipped.empty()) {
            return Result;
        }
    }
    // Widened before the comparison with the unsigned figure of FreeBytes. For "big", with 8 x 128
    // MiB of entries, this asks for at least 3 GiB; exactly the needed amount is enough.
    const std::uint64_t Needed = 3 * static_cast<std::uint64_t>(Load.ArchiveBytes());
    if (const std::uint64_t Free = FreeBytes("/tmp"); Free < Needed) {
        Result.Skipped = "skipped: " + FormatBytes(static_cast<std::int64_t>(Free)) +
                         " free in /tmp, " + FormatBytes(static_cast<std::int64_t>(Needed)) +
                         " needed";
        return Result;
    }

    std::fprintf(stderr, "quorvin-bench: %.*s: writing the archive\n",
                 static_cast<int>(Load.Name.size()), Load.Name.data());
    // Owns the folder for the rest of this function, so every way out, a thrown stop included,
    // runs its destructor. All paths below lie inside it.
    const TBenchFolder Folder(Options.Keep);
    const std::string PakFile = Folder / "bench.pak";
    const std::string Out = Folder / "out";
    // The other kinds are handed only the folder, not this path; WriteBenchArchive would throw for
    // a convert workload.
    if (!Load.Pack && !Load.Mount && Load.Convert == TConvertLoad::None) {
        WriteBenchArchive(PakFile, Load);
    }
    ThrowIfStopAsked();

    const int Reps = Options.Reps > 0 ? Options.Reps : Load.Reps;
    if (Load.Convert != TConvertLoad::None) {
        Result.AnonymousAtFork = AnonymousKiB();
        // The callback lets the measurement end early on a stop. What it returns may then be
        // incomplete, hence the check before any of it is used.
        TConvertFigures Figures =
            MeasureConvert(Load, Reps, Folder.Path(), [] { return StopSignalled().load(); });
        ThrowIfStopAsked();
        Result.RunSeconds = std::move(Figures.OursSeconds);
        Result.FloorSeconds = std::move(Figures.ToolsSeconds);
        // Either side short of a file for each entry, or images that differ, make no fair race.
        Result.OutputsDiffer = Figures.OursFiles != Load.Count ||
                               Figures.ToolsFiles != Load.Count || Figures.PixelsDiffer != 0;
        if (Options.MeasureCli) {
            Result.Cli = Figures.FirstRun;
        }
        // Moved last, because the lines above still read Figures. Its two lists of seconds have
        // already gone to Result, so Converted serves for the counts and bytes only.
        Result.Converted = std::move(Figures);
        return Result;
    }
    if (Load.Mount) {
        Result.Mounted =
            MeasureMount(Load, Reps, Folder.Path(), [] { return StopSignalled().load(); });
        ThrowIfStopAsked();
        return Result;
    }
    // The pack time stands as the run and the copy of the archive as the floor, so PrintTimes
    // needs no case for this kind.
    if (Load.Pack) {
        TPackTimes Times =
            MeasurePack(Load, Reps, Folder.Path(), [] { return StopSignalled().load(); });
        ThrowIfStopAsked();
        Result.RunSeconds = std::move(Times.PackSeconds);
        Result.FloorSeconds = std::move(Times.CopySeconds);
        return Result;
    }
    // Set in the first repetition only, and only when both sides are timed and write the same
    // files; otherwise they stay empty.
    std::optional<TFolderSummary> RunOutput;
    std::optional<TFolderSummary> FloorOutput;
    for (int Rep = 0; Rep < Reps; ++Rep) {
        std::fprintf(stderr, "quorvin-bench: %.*s: repetition %d of %d\n",
                     static_cast<int>(Load.Name.size()), Load.Name.data(), Rep + 1, Reps);
        // The side that goes first changes with every repetition.
        for (const bool IsRun : {Rep % 2 == 0, Rep % 2 != 0}) {
            if (!(IsRun ? Options.TimeRun : Options.TimeFloor)) {
                continue;
            }
            // Each side starts from the same state, whatever the side before it left behind.
            MakeEmptyFolder(Out);
            // Untimed, and done for both sides, so that run and floor alike meet a folder of
            // existing files.
            if (Options.Rerun) {
                RunFloor(PakFile, Out, StopSignalled());
            }
            // Writes still pending from the archive, the previous side or the filling above would
            // otherwise reach the disk during the timed part and be charged to the wrong side.
            FlushFileSystem(Folder.Path());
            if (IsRun) {
                Result.RunSeconds.push_back(TimeSeconds([&] {
                    UnpackWithConsole(PakFile, Out, PathSink, Load.CutHeaders, Options.Sync);
                }));
            } else if (Load.CutHeaders) {
                // Leaves CutHeaders and Sync at their defaults, so the floor writes whole entries
                // and does not flush, even with --sync.
                Result.FloorSeconds.push_back(
                    TimeSeconds([&] { UnpackWithConsole(PakFile, Out, PathSink); }));
            } else {
                Result.FloorSeconds.push_back(
                    TimeSeconds([&] { RunFloor(PakFile, Out, StopSignalled()); }));
            }
            // A run stopped early (the handler may come between two entries) is no figure.
            ThrowIfStopAsked();
            // A run that cuts headers writes other files than its floor, the plain run.
            if (Rep == 0 && Options.TimeRun && Options.TimeFloor && !Load.CutHeaders) {
                (IsRun ? RunOutput : FloorOutput) = SummarizeFolder(Out);
            }
        }
    }
    // Two empty summaries do not count as a difference: false means equal or not compared.
    Result.OutputsDiffer = RunOutput && FloorOutput && *RunOutput != *FloorOutput;

    // Once per workload, outside the repetitions, since it is the peak memory that is wanted and
    // not a median time.
    if (Options.MeasureCli) {
        MakeEmptyFolder(Out);
        FlushFileSystem(Folder.Path());
        // Read right before the fork, because the child starts with this much counted as its own;
        // PrintMemory needs it to explain small peaks.
        Result.AnonymousAtFork = AnonymousKiB();
        // Only the archive and the folder are passed, so this is a plain run for the
        // header-cutting workloads too.
        Result.Cli = RunChild(ProgramFolder() + "/quorvin-unpack", {PakFile, Out});
        ThrowIfStopAsked();
    }
    // With --keep the bench folder stays, and this leaves the archive in it without the unpacked
    // files.
    RemoveFolder(Out);
    return Result;
}

// The width of the workload column: the longest name measured, 8 at least.
int NameWidth(const std::vector<TResult>& Results) {
    std::size_t Width = 8;
    for (const TResult& Result : Results) {
        Width = std::max(Width, Result.Load->Name.size());
    }
    // An int, since printf takes the width for "*" as one.
    return static_cast<int>(Width);
}

void PrintTimes(const std::vector<TResult>& Results, bool Rerun) {
    const int Width = NameWidth(Results);
    std::printf("\n%-*s %8s %8s %4s %10s %10s %7s %6s %7s %12s %12s\n", Width, "workload",
                "entries", "entry", "reps", "run s", "floor s", "ratio", "target", "verdict",
                "run us/ent", "floor us/ent");
    for (const TResult& Result : Results) {
        const TWorkload& Load = *Result.Load;
        // A copy, because a string_view need not end in a null character, which %s relies on.
        const std::string Name(Load.Name);
        if (!Result.Skipped.empty()) {
            std::printf("%-*s %s\n", Width, Name.c_str(), Result.Skipped.c_str());
            continue;
        }
        if (Result.Mounted) {
            std::printf("%-*s (below)\n", Width, Name.c_str());
            continue;
        }
        const double Run = Median(Result.RunSeconds);
        const double Floor = Median(Result.FloorSeconds);
        // With --only one list is empty: there is no ratio then, and the verdict is "-".
        const bool BothSides = !Result.RunSeconds.empty() && !Result.FloorSeconds.empty();
        // A repetition times both sides back to back: each is its own comparison, which the
        // machine's drifting pace does not skew.
        const double Ratio = BothSides ? MedianRatio(Result.RunSeconds, Result.FloorSeconds) : 0;
        const double Target = Rerun ? Load.RerunTarget : Load.Target;
        // The ratio is the median of the per-repetition ratios, so it can differ from the quotient
        // of the two columns. Runs of 1, 2, 3 s against floors of 1, 1, 2 s have medians 2 and 1,
        // but ratios 1, 2 and 1.5, whose median is 1.5. A ratio equal to the target passes.
        const char* Verdict = !BothSides             ? "-"
                              : Result.OutputsDiffer ? "DIFF"
                              : Ratio <= Target      ? "PASS"
                                                     : "OVER";
        // The longer list counts, as --only leaves the other one empty.
        const int Reps =
            static_cast<int>(std::max(Result.RunSeconds.size(), Result.FloorSeconds.size()));
        // The last two columns are microseconds per entry: 0.5 s over 100'000 entries is 5.00.
        std::printf("%-*s %8d %8s %4d %10.4f %10.4f %7.3f %6.2f %7s %12.2f %12.2f\n", Width,
                    Name.c_str(), Load.Count, FormatBytes(Load.EntrySize).c_str(), Reps, Run, Floor,
                    Ratio, Target, Verdict, Run / Load.Count * 1e6, Floor / Load.Count * 1e6);
    }
    std::printf("\nEvery repetition, in seconds:\n");
    for (const TResult& Result : Results) {
        for (const auto& [Side, Seconds] :
             {std::pair{"run", &Result.RunSeconds}, std::pair{"floor", &Result.FloorSeconds}}) {
            // Skipped and mount workloads have neither list and so get no line here.
            if (Seconds->empty()) {
                continue;
            }
            std::printf("  %-*.*s %-5s", Width, static_cast<int>(Result.Load->Name.size()),
                        Result.Load->Name.data(), Side);
            for (const double Value : *Seconds) {
                std::printf(" %.4f", Value);
            }
            std::printf("\n");
        }
        if (Result.OutputsDiffer) {
            std::printf(Result.Converted
                            ? "  %.*s: a side made fewer files than the archive has entries, or "
                              "the two sides' images differ\n"
                            : "  %.*s: the run and the floor left different files or logs\n",
                        static_cast<int>(Result.Load->Name.size()), Result.Load->Name.data());
        }
    }
}

// The files the convert workloads made on each side, and for textures how the bytes of our PNG
// files stand to those of ImageMagick's, at its default settings.
void PrintConversions(const std::vector<TResult>& Results) {
    const int Width = NameWidth(Results);
    // Holds the heading back until there is a row for it, so without convert workloads nothing is
    // printed.
    bool Any = false;
    for (const TResult& Result : Results) {
        if (!Result.Converted) {
            continue;
        }
        if (!Any) {
            std::printf(
                "\nConverted files of the first repetition, quorvin-unpack --convert (ours) "
                "and --cut-headers with the tool (tools):\n");
            std::printf("%-*s %8s %10s %11s %12s %12s %7s %6s %7s %13s\n", Width, "workload",
                        "entries", "ours files", "tools files", "ours bytes", "tools bytes",
                        "ratio", "target", "verdict", "pixels differ");
            Any = true;
        }
        const TConvertFigures& Figures = *Result.Converted;
        const bool Textures = Result.Load->Convert == TConvertLoad::Textures;
        // Tested before the ratio below: a side that lacks files also has fewer bytes, which would
        // make the ratio meaningless.
        const bool Complete =
            Figures.OursFiles == Result.Load->Count && Figures.ToolsFiles == Result.Load->Count;
        // Bytes, not times; 0 when the tools wrote nothing, which avoids a division by zero.
        const double Ratio = Figures.ToolsBytes > 0
                                 ? static_cast<double>(Figures.OursBytes) / Figures.ToolsBytes
                                 : 0;
        // Only the PNG files have a target: the two glTF writers lay out different files.
        const char* Verdict = !Textures      ? "-"
                              : !Complete    ? "MISSING"
                              : Ratio <= 1.0 ? "PASS"
                                             : "OVER";
        // The string from to_string is a temporary that lives until the end of this whole call, so
        // its c_str() is still valid while printf reads it.
        std::printf("%-*.*s %8d %10lld %11lld %12lld %12lld %7.3f %6s %7s %13s\n", Width,
                    static_cast<int>(Result.Load->Name.size()), Result.Load->Name.data(),
                    Result.Load->Count, static_cast<long long>(Figures.OursFiles),
                    static_cast<long long>(Figures.ToolsFiles),
                    static_cast<long long>(Figures.OursBytes),
                    static_cast<long long>(Figures.ToolsBytes), Ratio, Textures ? "1.00" : "-",
                    Verdict, Textures ? std::to_string(Figures.PixelsDiffer).c_str() : "-");
    }
}

void PrintMemory(const std::vector<TResult>& Results) {
    const int Width = NameWidth(Results);
    struct rusage Usage {};
    // The peak over the life of the process, so one figure covers all workloads together; Linux
    // gives it in KiB.
    getrusage(RUSAGE_SELF, &Usage);
    std::printf("\nPeak resident memory of quorvin-bench (ru_maxrss, run and floor together): "
                "%ld KiB\n",
                Usage.ru_maxrss);
    bool Any = false;
    long AnonymousAtFork = 0;
    for (const TResult& Result : Results) {
        // Taken before the test for Cli, so the closing note states the largest value over all
        // results.
        AnonymousAtFork = std::max(AnonymousAtFork, Result.AnonymousAtFork);
        if (!Result.Cli) {
            continue;
        }
        if (!Any) {
            std::printf("\nquorvin-unpack, one run per archive (fork, exec, wait4; with --convert "
                        "for the convert workloads):\n");
            std::printf("%-*s %5s %10s %10s %10s %7s\n", Width, "workload", "exit", "seconds",
                        "peak KiB", "target KiB", "verdict");
            Any = true;
        }
        const TChildUsage& Cli = *Result.Cli;
        // The exit status is judged first: a program that failed early may show a small peak that
        // says nothing about a full run.
        std::printf("%-*.*s %5d %10.4f %10ld %10ld %7s\n", Width,
                    static_cast<int>(Result.Load->Name.size()), Result.Load->Name.data(),
                    Cli.Status, Cli.Seconds, Cli.PeakKiB, kMemoryTargetKiB,
                    Cli.Status != 0                  ? "FAILED"
                    : Cli.PeakKiB < kMemoryTargetKiB ? "PASS"
                                                     : "OVER");
    }
    if (Any) {
        std::printf("(a forked child starts out holding the bench's anonymous memory, at most "
                    "%ld KiB here, so a figure near that is an upper bound of the program's own)\n",
                    AnonymousAtFork);
    }
}

} // namespace

int main(int argc, char** argv) {
    TOptions Options;
    // Recognised as the first argument only; anywhere else ParseOptions rejects it as unknown.
    if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Needs exactly this form, with --write first. It comes before CatchStopSignals, so a signal
    // here still has its default effect.
    if (argc == 4 && std::string(argv[1]) == "--write") {
        const TWorkload* Load = FindWorkload(argv[2]);
        if (Load == nullptr) {
            std::fprintf(stderr, "quorvin-bench: unknown workload %s\n", argv[2]);
            return 2;
        }
        try {
            // The two writers are not interchangeable: WriteBenchArchive throws
            // std::invalid_argument for a convert workload.
            if (Load->Convert != TConvertLoad::None) {
                WriteConvertArchive(argv[3], *Load);
            } else {
                WriteBenchArchive(argv[3], *Load);
            }
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "quorvin-bench: %s\n", Error.what());
            return 1;
        }
        return 0;
    }
    if (!ParseOptions(argc, argv, Options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The runs still format and write every path, as they would for a user, but no terminal or
    // disk adds to their time.
    std::FILE* PathSink = std::fopen("/dev/null", "w");
    if (PathSink == nullptr) {
        std::perror("quorvin-bench: /dev/null");
        return 1;
    }

    // Must precede the first MeasureWorkload: the default action of SIGINT or SIGTERM ends the
    // process without running destructors, which would leave the bench folder in /tmp.
    CatchStopSignals();

    std::vector<TResult> Results;
    int Status = 0;
    for (const TWorkload* Load : Options.Loads) {
        // The try is inside the loop, so a failure loses that workload's figures only and the
        // others are still measured.
        try {
            Results.push_back(MeasureWorkload(*Load, Options, PathSink));
        } catch (const TStopped&) {
            std::fprintf(stderr, "quorvin-bench: stopped\n");
            // Replaces a 1 from an earlier failure. The loop ends, but the results gathered so far
            // are still printed below.
            Status = kStoppedStatus;
            break;
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "quorvin-bench: %.*s: %s\n", static_cast<int>(Load->Name.size()),
                         Load->Name.data(), ErrorText(Error).c_str());
            Status = 1;
        }
    }
    PrintTimes(Results, Options.Rerun);
    PrintConversions(Results);
    for (const TResult& Result : Results) {
        if (Result.Mounted) {
            PrintMount(*Result.Mounted, *Result.Load);
        }
    }
    PrintMemory(Results);
    std::fclose(PathSink);
    return Status;
}
