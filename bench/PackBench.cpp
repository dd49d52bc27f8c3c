/*
 * Times quorvin-pack against cp on one archive, both writing a new archive into the same output
 * folder. The inputs are made once and reused by every repetition, while the output folder is made
 * anew before each run. A program that ends with a nonzero status throws, so no time of a failed
 * run is kept.
 */
#include "bench/PackBench.h"

#include "archive/Naming.h"
#include "archive/PakFormat.h"
#include "bench/BenchFolder.h"
#include "bench/ChildRun.h"
#include "bench/Statistics.h"
#include "runtime/NumberText.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quorvin {

namespace {

void Check(const TChildUsage& Usage, const std::string& Program) {
    if (Usage.Status != 0) {
        throw std::runtime_error(Program + " ended with status " + IntToStr(Usage.Status));
    }
}

} // namespace

TPackTimes MeasurePack(const TWorkload& Load, int Reps, const std::string& Folder, bool (*Stop)()) {
    const std::string PakFile = Folder + "/bench.pak";
    const std::string Files = Folder + "/files";
    const std::string Out = Folder + "/out";
    WriteBenchArchive(PakFile, Load);
    MakeEmptyFolder(Files);
    // The middle entry, a little longer than it was: it is appended.
    const std::int32_t Changed = Load.Count / 2;
    // The name is built from the entry's index, the digits of the whole count and the WAV code, to
    // fit the sound entries that WriteBenchArchive makes.
    const std::string Name = EntryFileName(Changed, DigitsOf(Load.Count), kWavCode);
    {
        std::ofstream File(Files + "/" + Name, std::ios::binary);
        const std::string Piece(static_cast<std::size_t>(Load.EntrySize) + 1024, 'x');
        File << Piece;
        if (!File) {
            throw std::runtime_error("cannot write " + Files + "/" + Name);
        }
    }

    TPackTimes Times;
    for (int Rep = 0; Rep < Reps && !Stop(); ++Rep) {
        std::fprintf(stderr, "quorvin-bench: %.*s: repetition %d of %d\n",
                     static_cast<int>(Load.Name.size()), Load.Name.data(), Rep + 1, Reps);
        // Even repetitions run pack and then cp, odd ones the reverse, so neither side always has
        // the second place.
        for (const bool IsPack : {Rep % 2 == 0, Rep % 2 != 0}) {
            // Emptied before each run, so neither program writes over the other's new.pak.
            MakeEmptyFolder(Out);
            FlushFileSystem(Folder);
            if (IsPack) {
                const TChildUsage Usage =
                    RunChild(ProgramFolder() + "/quorvin-pack", {PakFile, Files, Out + "/new.pak"});
                Check(Usage, "quorvin-pack");
                Times.PackSeconds.push_back(Usage.Seconds);
            } else {
                const TChildUsage Usage = RunChild("/bin/cp", {PakFile, Out + "/new.pak"});
                Check(Usage, "cp");
                Times.CopySeconds.push_back(Usage.Seconds);
            }
        }
    }
    RemoveFolder(Out);
    return Times;
}

} // namespace quorvin
