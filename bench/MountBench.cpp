/*
 * Times quorvin-mount in two parts per repetition: an archive with a large table is mounted and
 * listed, then one of large entries is mounted and read through. Both use the same mount point, so
 * the first mount has to be gone before the second begins, which the scopes of the TMounted
 * objects see to. Missing FUSE is noted in Skipped, whereas a program that ends with an error
 * throws. PrintMount reduces the collected times to medians and sets them against the targets.
 */
#include "bench/MountBench.h"

#include "archive/PakFormat.h"
#include "bench/BenchFolder.h"
#include "bench/ChildRun.h"
#include "bench/Statistics.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvin {

namespace {

// The archive whose files are read: 256 entries of 1 MiB.
constexpr TWorkload kReadLoad{"mount-read", 256, 1 << 20, 0, 0, 0};

// The targets: mounted in under a second, listed within 1.5 times the time that ls -l of the same
// files in memory takes, read at 0.8 of the speed of the archive itself at least.
constexpr double kMountTarget = 1.0;
constexpr double kListTarget = 1.5;
constexpr double kReadTarget = 0.8;
// The reads of each side, the last of them timed.
constexpr int kPasses = 3;

// Each line of /proc/mounts begins with source, target and type. The target must equal Point
// exactly, while the type may be plain fuse or carry a subtype after a dot.
bool Mounted(const std::string& Point) {
    std::ifstream Mounts("/proc/mounts");
    std::string Line;
    while (std::getline(Mounts, Line)) {
        std::istringstream Fields(Line);
        std::string Source, Target, Type;
        Fields >> Source >> Target >> Type;
        if (Target == Point && Type.starts_with("fuse")) {
            return true;
        }
    }
    return false;
}

void Unmount(const std::string& Point) {
    RunChild("/bin/fusermount3", {"-u", Point});
}

// The mount of Point: unmounted when it goes.
struct TMounted {
    // The mount table is asked again on the way out, so nothing is run for a mount that never came
    // up or is already gone. This also covers early returns and exceptions.
    std::string Point;
    ~TMounted() {
        if (Mounted(Point)) {
            Unmount(Point);
        }
    }
};

// The peak resident memory of the quorvin-mount process that serves Point.
long MountPeakKiB(const std::string& Point) {
    // If /proc cannot be opened the pointer is null, the loop does not run and the result is 0.
    const std::unique_ptr<DIR, int (*)(DIR*)> Proc(opendir("/proc"), closedir);
    while (const dirent* Entry = Proc ? readdir(Proc.get()) : nullptr) {
        const std::string Pid = Entry->d_name;
        std::ifstream CommandLine("/proc/" + Pid + "/cmdline");
        std::string Text((std::istreambuf_iterator<char>(CommandLine)), {});
        // The arguments in cmdline are separated by zero bytes, which the string keeps, so both
        // searches cover the whole command line. Entries of /proc that are not processes give an
        // empty text and are passed over. The serving process must still be running, so this has
        // to be called while the mount is held.
        if (Text.find("quorvin-mount") == std::string::npos ||
            Text.find(Point) == std::string::npos) {
            continue;
        }
        std::ifstream Status("/proc/" + Pid + "/status");
        for (std::string Line; std::getline(Status, Line);) {
            // For a line such as "VmHWM:   2048 kB", the 6 skips the label, and atol skips the
            // blanks and stops at the unit, giving 2048.
            if (Line.starts_with("VmHWM:")) {
                return std::atol(Line.c_str() + 6);
            }
        }
    }
    return 0;
}

// Reads the file at Path to its end as cat does, a buffer at a time, and returns its size.
std::int64_t ReadAll(const std::string& Path, std::vector<char>& Buffer) {
    // A read error ends the loop just as the end of the file does, so for files of the mount it
    // shows up as a total below the expected one.
    const int Fd = open(Path.c_str(), O_RDONLY);
    if (Fd < 0) {
        throw std::runtime_error("cannot open " + Path);
    }
    std::int64_t Total = 0;
    for (ssize_t Got; (Got = read(Fd, Buffer.data(), Buffer.size())) > 0;) {
        Total += Got;
    }
    close(Fd);
    return Total;
}

// Sorting gives every pass the same order, which readdir does not promise. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> FilesOf(const std::string& Dir) {
    std::vector<std::string> Names;
    const std::unique_ptr<DIR, int (*)(DIR*)> Folder(opendir(Dir.c_str()), closedir);
    while (const dirent* Entry = Folder ? readdir(Folder.get()) : nullptr) {
        if (Entry->d_name[0] != '.') {
            Names.push_back(Dir + "/" + Entry->d_name);
        }
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

void Check(const TChildUsage& Usage, const std::string& What) {
    if (Usage.Status != 0) {
        throw std::runtime_error(What + " ended with status " + std::to_string(Usage.Status));
    }
}

} // namespace

TMountFigures MeasureMount(const TWorkload& Load, int Reps, const std::string& Folder,
                           bool (*Stop)()) {
    TMountFigures Figures;
    const std::string Program = ProgramFolder() + "/quorvin-mount";
    // Tested before any archive is written, so a machine without FUSE does no work here.
    if (access("/dev/fuse", R_OK | W_OK) != 0 || access("/bin/fusermount3", X_OK) != 0 ||
        access(Program.c_str(), X_OK) != 0) {
        Figures.Skipped = "skipped: FUSE is not there (/dev/fuse, fusermount3, quorvin-mount)";
        return Figures;
    }
    const std::string Table = Folder + "/table.pak";
    const std::string Reading = Folder + "/read.pak";
    const std::string Point = Folder + "/mnt";
    WriteBenchArchive(Table, Load);
    WriteBenchArchive(Reading, kReadLoad);
    MakeEmptyFolder(Point);
    Figures.TableBytes = std::int64_t{Load.Count} * kRecordSize;
    // The same files in memory, for ls -l of a real folder of them.
    const std::string InMemory = "/dev/shm/quorvin-bench-mount." + std::to_string(getpid());
    // Set up before the unpacking starts, so that even a half-filled folder is removed from memory
    // however the function ends. The process id in its name keeps two benches running at once
    // apart.
    struct TRemoved {
        std::string Path;
        ~TRemoved() { RemoveFolder(Path); }
    } const Files{InMemory};
    // When this is false, ListFilesSeconds stays empty and the rest is still measured.
    const bool HasFiles =
        access("/dev/shm", W_OK) == 0 &&
        RunChild(ProgramFolder() + "/quorvin-unpack", {"-q", Table, InMemory}).Status == 0;
    // Both sides read through this one buffer, so each asks for up to 1 MiB at a time.
    std::vector<char> Buffer(1 << 20);

    for (int Rep = 0; Rep < Reps && !Stop(); ++Rep) {
        std::fprintf(stderr, "quorvin-bench: %.*s: repetition %d of %d\n",
                     static_cast<int>(Load.Name.size()), Load.Name.data(), Rep + 1, Reps);
        {
            // In the background, the program returns once the folder is mounted.
            const TChildUsage Mount = RunChild(Program, {Table, Point});
            Check(Mount, "quorvin-mount");
            // Held lives to the end of this block, which frees Point for the second mount below.
            const TMounted Held{Point};
            // A status of 0 is not enough: without this test, ls would time the empty folder
            // underneath.
            if (!Mounted(Point)) {
                Figures.Skipped = "skipped: quorvin-mount returned, but nothing is mounted";
                return Figures;
            }
            Figures.MountSeconds.push_back(Mount.Seconds);
            const TChildUsage List = RunChild("/bin/ls", {"-l", Point});
            Check(List, "ls -l");
            Figures.ListSeconds.push_back(List.Seconds);
            // Taken after ls, so the peak includes what serving the listing cost; the largest of
            // the repetitions is kept.
            Figures.PeakKiB = std::max(Figures.PeakKiB, MountPeakKiB(Point));
        }
        const TChildUsage ListCli =
            RunChild(ProgramFolder() + "/quorvin-unpack", {"--list", Table});
        Check(ListCli, "quorvin-unpack --list");
        Figures.ListCliSeconds.push_back(ListCli.Seconds);
        if (HasFiles) {
            const TChildUsage ListFiles = RunChild("/bin/ls", {"-l", InMemory});
            Check(ListFiles, "ls -l");
            Figures.ListFilesSeconds.push_back(ListFiles.Seconds);
        }

        Check(RunChild(Program, {Reading, Point}), "quorvin-mount");
        // Lasts to the end of the repetition, so the next one finds Point free again.
        const TMounted Held{Point};
        const std::vector<std::string> Files = FilesOf(Point);
        // Each side read twice untimed, so that both come from the page cache whole.
        for (int Pass = 0; Pass < kPasses; ++Pass) {
            std::int64_t Bytes = 0;
            // The time includes opening and closing each of the files, where the archive's side
            // below opens just one.
            const double Seconds = TimeSeconds([&] {
                for (const std::string& File : Files) {
                    Bytes += ReadAll(File, Buffer);
                }
            });
            Figures.ReadBytes = Bytes;
            if (Pass == kPasses - 1) {
                Figures.ReadMountSeconds.push_back(Seconds);
            }
        }
        for (int Pass = 0; Pass < kPasses; ++Pass) {
            const double Seconds = TimeSeconds([&] { ReadAll(Reading, Buffer); });
            if (Pass == kPasses - 1) {
                Figures.ReadArchiveSeconds.push_back(Seconds);
            }
        }
        // The files hold every entry's bytes: the table's bytes apart, the archive's.
        const std::int64_t Expected = std::int64_t{kReadLoad.Count} * kReadLoad.EntrySize;
        // 256 entries of 1,048,576 bytes make 268,435,456. The number of files and their total
        // size are compared, not their contents. A difference is recorded rather than thrown, so
        // the timings are still printed.
        if (Files.size() != static_cast<std::size_t>(kReadLoad.Count) ||
            Figures.ReadBytes != Expected) {
            Figures.Mismatch = std::to_string(Files.size()) + " files of " +
                               std::to_string(Figures.ReadBytes) + " bytes shown, " +
                               std::to_string(kReadLoad.Count) + " of " + std::to_string(Expected) +
                               " held";
        }
    }
    return Figures;
}

void PrintMount(const TMountFigures& Figures, const TWorkload& Load) {
    std::printf("\nquorvin-mount (%d records; reads: %d files of %d KiB, page cache warm):\n",
                Load.Count, kReadLoad.Count, kReadLoad.EntrySize >> 10);
    if (!Figures.Skipped.empty()) {
        std::printf("  %s\n", Figures.Skipped.c_str());
        return;
    }
    const double Mount = Median(Figures.MountSeconds);
    const double List = Median(Figures.ListSeconds);
    const double ListCli = Median(Figures.ListCliSeconds);
    const double ListFiles = Median(Figures.ListFilesSeconds);
    const double ReadMount = Median(Figures.ReadMountSeconds);
    const double ReadArchive = Median(Figures.ReadArchiveSeconds);
    // Both sides move nearly the same bytes, so the ratio of speeds is the inverse ratio of times:
    // 0.10 s for the archive against 0.125 s for the mount gives 0.80, which just meets the
    // target.
    const double Speed = ReadMount > 0 ? ReadArchive / ReadMount : 0;
    const auto Verdict = [](bool Pass) { return Pass ? "PASS" : "OVER"; };
    std::printf("  %-34s %9.4f s  target < %.2f s       %s\n", "mounted", Mount, kMountTarget,
                Verdict(Mount < kMountTarget));
    // Listing in 3 s against 2 s in memory gives 1.50 and still passes. With no listing from
    // memory to compare, the ratio prints as 0.00 and the verdict is OVER.
    std::printf("  %-34s %9.4f s  against ls -l of the files in memory %.4f s: %.2f, "
                "target <= %.2f  %s\n",
                "ls -l of the folder", List, ListFiles, ListFiles > 0 ? List / ListFiles : 0,
                kListTarget, Verdict(ListFiles > 0 && List / ListFiles <= kListTarget));
    std::printf("  %-34s %9.4f s\n", "quorvin-unpack --list of the archive", ListCli);
    // The mount's byte count serves for both rates, so the archive's header and table are left out
    // of its MiB/s.
    const double MiB = static_cast<double>(Figures.ReadBytes) / (1 << 20);
    std::printf("  %-34s %9.4f s  %.0f MiB/s\n", "every file of the mount read", ReadMount,
                ReadMount > 0 ? MiB / ReadMount : 0);
    // A mismatch turns the verdict to OVER at any speed, since a time for the wrong files proves
    // nothing.
    std::printf("  %-34s %9.4f s  %.0f MiB/s: speed %.2f of it, target >= %.2f  %s\n",
                "the same bytes from the archive", ReadArchive,
                ReadArchive > 0 ? MiB / ReadArchive : 0, Speed, kReadTarget,
                Verdict(Speed >= kReadTarget && Figures.Mismatch.empty()));
    std::printf("  %-34s %9ld KiB, for a table of %lld KiB\n", "peak memory of the mount",
                Figures.PeakKiB, static_cast<long long>(Figures.TableBytes >> 10));
    if (!Figures.Mismatch.empty()) {
        std::printf("  the mount showed other files: %s\n", Figures.Mismatch.c_str());
    }
}

} // namespace quorvin
