#pragma once

// quorvin-unpack --test: one line for each problem the archive has, then a verdict. Entries that
// share bytes get a note each: the game may point two records at the same data, so an overlap is
// no damage.

#include <cstddef>
#include <cstdio>

namespace quorvin {

struct TTableSurvey;

// Overlapping pairs noted one by one; any beyond are only counted.
inline constexpr std::size_t kListedOverlaps = 100;

// Writes the report and returns true when the archive is damaged.
bool PrintCheckReport(std::FILE* Out, const TTableSurvey& Survey);

} // namespace quorvin
