#pragma once

// quorvin-unpack --test: one line for each problem the archive has, then a verdict. Entries that
// share bytes are counted in one note, so that damage is not buried under them (the game may point
// two records at the same data, so an overlap is no damage); asked for, each pair gets a note.

#include <cstddef>
#include <cstdio>

namespace quorvin {

struct TTableSurvey;

// Overlapping pairs noted one by one; any beyond are only counted.
inline constexpr std::size_t kListedOverlaps = 100;

enum class TReportDetail {
    Quiet,   // the problems only
    Normal,  // the problems, the number of overlapping pairs and the verdict
    Verbose, // and every overlapping pair
};

// Writes the report and returns true when the archive is damaged.
bool PrintCheckReport(std::FILE* Out, const TTableSurvey& Survey, TReportDetail Detail);

} // namespace quorvin
