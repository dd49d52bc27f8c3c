#pragma once

// The names of the files a run that cuts the game's headers off, or converts the payloads, gives
// the entries of an archive: what its listing shows then. Each entry is searched (and, for a
// conversion, read) as the run does it.

#include "archive/TableSurvey.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

class TEntryReader;
class TStream;

enum class TPayloadMode { CutHeaders, Convert };

// What a run with Mode makes of one live entry: its file's name, and where in the entry the
// file's bytes lie.
struct TEntryLook {
    std::string Name;
    std::int64_t Skip = 0;   // the bytes of the game's header in front of the payload
    std::int64_t Stored = 0; // the bytes of the file in the archive, from Skip on
    bool Converts = false;   // the file is the payload converted, whose size is not known yet
};

// Looks at the entry of View, whose bytes Entry reads: searched for its payload, which is read
// and tried where it is to be converted.
TEntryLook LookAtEntry(TEntryReader& Entry, const TTableSurvey& Survey, const TRecordView& View,
                       TPayloadMode Mode);

// One name per record of the survey, in its order; "" for an empty record.
std::vector<std::string> PayloadNames(TStream& Stream, const TTableSurvey& Survey,
                                      TPayloadMode Mode);

} // namespace quorvin
