#pragma once

// The mount workload: quorvin-mount of an archive of a million records (the time until the folder
// is there, ls -l of it against quorvin-unpack --list of the archive, and the mount's peak
// memory), and every file of a mounted archive of large entries read as cat reads them, against
// the same bytes read from the archive itself; both with the page cache warm. It needs FUSE, and
// is skipped with a note where it cannot mount.

#include "bench/Workloads.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

struct TMountFigures {
    // Why nothing was measured, or "".
    std::string Skipped;
    std::vector<double> MountSeconds;
    std::vector<double> ListSeconds;    // ls -l of the mounted folder
    std::vector<double> ListCliSeconds; // quorvin-unpack --list of the archive
    // ls -l of the same files unpacked into a folder in memory (tmpfs): what ls -l of a million
    // files costs anywhere.
    std::vector<double> ListFilesSeconds;
    std::vector<double> ReadMountSeconds;
    std::vector<double> ReadArchiveSeconds;
    std::int64_t ReadBytes = 0;
    // The peak resident memory of the mount of the million records, and the bytes of its table.
    long PeakKiB = 0;
    std::int64_t TableBytes = 0;
    // A file of the mount that did not hold the archive's bytes, or "".
    std::string Mismatch;
};

TMountFigures MeasureMount(const TWorkload& Load, int Reps, const std::string& Folder,
                           bool (*Stop)());

void PrintMount(const TMountFigures& Figures, const TWorkload& Load);

} // namespace quorvin
