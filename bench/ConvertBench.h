#pragma once

// The convert workloads: quorvin-unpack --convert of a texture or a model archive, against what a
// user would do by hand with the tools at hand: quorvin-unpack --cut-headers, then ImageMagick's
// mogrify over all the TGA images at once, or assimp's command-line tool once for each 3D Studio
// model. Every step is a program run to its end (bench/ChildRun.h), and each side is timed whole.

#include "bench/ChildRun.h"
#include "bench/Workloads.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

struct TConvertFigures {
    // quorvin-unpack --convert, and the pair of --cut-headers and the tool, one figure a
    // repetition.
    std::vector<double> OursSeconds;
    std::vector<double> ToolsSeconds;
    // What the first repetition left on each side: the converted files (PNG or binary glTF) and
    // their bytes.
    std::int64_t OursFiles = 0;
    std::int64_t OursBytes = 0;
    std::int64_t ToolsFiles = 0;
    std::int64_t ToolsBytes = 0;
    // Textures only: the images whose two PNG files do not hold the same pixels, one of them
    // missing included.
    std::int64_t PixelsDiffer = 0;
    // The first run of quorvin-unpack --convert, for its peak memory.
    TChildUsage FirstRun;
};

// Why Load cannot be measured here ("skipped: mogrify not found ..."), or "" when its tool is
// installed.
std::string MissingConvertTool(const TWorkload& Load);

// Writes the archive of a convert workload to Path: Load.Count entries made one at a time, each
// a made-up game header in front of a run-length TGA texture of 256 x 256 with alpha, or of a 3D
// Studio model (cubes, pyramids and ground grids of many sizes). Every byte is computed.
void WriteConvertArchive(const std::string& Path, const TWorkload& Load);

// Times Reps repetitions of each side, the one that goes first changing every time, on the
// archive written into Folder first. Stop is polled between the programs; the function returns
// early when it is set.
TConvertFigures MeasureConvert(const TWorkload& Load, int Reps, const std::string& Folder,
                               bool (*Stop)());

} // namespace quorvin
