#pragma once

// Where each replaced entry of a pack goes (PackPlan.h): back into its own stretch, or after the
// end of the archive.

#include "archive/PackPlan.h"

namespace quorvin {

// Places Plan's replacements and sets the result's size; a result the format cannot hold (past 2
// GiB, or a table cut short that appending would lengthen) is refused in Plan, naming NewPak.
void PlaceReplacements(const TTableSurvey& Survey, const std::string& NewPak, TPackPlan& Plan);

} // namespace quorvin
