#pragma once

// The names of the files a run that cuts the game's headers off, or converts the payloads, gives
// the entries of an archive: what its listing shows then. Each entry is searched (and, for a
// conversion, read) as the run does it.

#include "archive/TableSurvey.h"

#include <string>
#include <vector>

namespace quorvin {

class TStream;

enum class TPayloadMode { CutHeaders, Convert };

// One name per record of the survey, in its order; "" for an empty record.
std::vector<std::string> PayloadNames(TStream& Stream, const TTableSurvey& Survey,
                                      TPayloadMode Mode);

} // namespace quorvin
