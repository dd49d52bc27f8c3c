#pragma once

// The pack workload: quorvin-pack over an archive with one entry changed, against cp of the same
// archive. Both are programs run to their end (bench/ChildRun.h), and both make one whole copy
// of the archive, which the system copies file to file.

#include "bench/Workloads.h"

#include <string>
#include <vector>

namespace quorvin {

struct TPackTimes {
    std::vector<double> PackSeconds;
    std::vector<double> CopySeconds;
};

// Times Reps repetitions of each side, the archive and its folder of one changed file made in
// Folder first. Stop is polled between timings; the function returns early when it is set.
TPackTimes MeasurePack(const TWorkload& Load, int Reps, const std::string& Folder, bool (*Stop)());

} // namespace quorvin
