#pragma once

// The archives the bench unpacks: one size for every entry, and every entry a WAV sound; or, for
// the workloads that measure the cutting of the game's headers, every entry a texture: a made-up
// header of the game's kind in front of a TGA image, or a hostile one, whose first 64 KiB are
// run-length TGA headers back to back, each the start of a chain of packets that runs to its end.
// The convert workloads have archives of their own, of textures or models that differ from entry
// to entry (bench/ConvertBench.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvin {

// What the archive of a convert workload holds; None for the others.
enum class TConvertLoad { None, Textures, Models };

struct TWorkload {
    std::string_view Name;
    std::int32_t Count = 0;
    // The size of every entry; for a convert workload, about that of its largest.
    std::int32_t EntrySize = 0;
    // Timed repetitions of each side (the run and the floor).
    int Reps = 0;
    // The highest run/floor ratio that still passes, into an empty folder and (--rerun) into one
    // that holds every file already.
    double Target = 0;
    double RerunTarget = 0;
    // A texture archive, unpacked with its headers cut off; its floor is then the plain run,
    // which writes every entry whole.
    bool CutHeaders = false;
    // With CutHeaders: entries of false starts instead of textures.
    bool FalseStarts = false;
    // quorvin-pack with one entry changed (it grows, and is appended), against cp of the archive
    // (bench/PackBench.h).
    bool Pack = false;
    // quorvin-unpack --convert, against --cut-headers followed by the tool a user would convert
    // the files with (bench/ConvertBench.h). Measured only when named: the tools take minutes.
    TConvertLoad Convert = TConvertLoad::None;
    // quorvin-mount: the mount and the listing of this archive, and reads of one of large entries
    // (bench/MountBench.h).
    bool Mount = false;

    std::int64_t ArchiveBytes() const;
};

inline constexpr std::array<TWorkload, 9> kWorkloads = {{
    {"big", 8, 128 << 20, 5, 1.05, 1.05},
    {"small", 100'000, 1 << 10, 7, 1.20, 1.25},
    {"medium", 10'000, 64 << 10, 7, 1.25, 1.25},
    {"textures", 100'000, 1 << 10, 7, 1.25, 1.25, true},
    // Its search walks up to four chains of packets a byte, each step a few dozen instructions,
    // against a floor that copies in the kernel: what must hold is a bound, not a small ratio.
    {"falsestarts", 1, 100'000'000, 5, 50.00, 50.00, true, true},
    {"pack", 1024, 1 << 20, 5, 1.10, 1.10, false, false, true},
    // 256 x 256 texels of 4 bytes behind the game's header and the TGA header: about the most
    // that a run-length image of that size takes.
    {"convert-textures", 1000, 32 + 18 + 256 * 256 * 4, 5, 1.00, 1.00, false, false, false,
     TConvertLoad::Textures},
    {"convert-models", 1000, 64 << 10, 3, 1.00, 1.00, false, false, false, TConvertLoad::Models},
    {"mount", 1'000'000, 16, 3, 1.00, 1.00, false, false, false, TConvertLoad::None, true},
}};

// The workload of that name, or nullptr.
const TWorkload* FindWorkload(std::string_view Name);

// Writes the archive of Load to Path: the header, the table, then the entries back to back. The
// data goes out a block at a time, so that a large archive costs no more memory than a small one.
// Not for a convert workload: std::invalid_argument (WriteConvertArchive writes those).
void WriteBenchArchive(const std::string& Path, const TWorkload& Load);

} // namespace quorvin
