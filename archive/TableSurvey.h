#pragma once

// The whole entry table of an archive read in one pass, for a listing and a check: every record
// the archive holds, with what the archive holds of its entry (EntryExtent.h), and the totals. It
// reads the table only, never the entries' data, and writes nothing.

#include "archive/ArchiveHeader.h"
#include "archive/EntryExtent.h"
#include "archive/Overlaps.h"
#include "archive/TDamage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvin {

class TStream;

struct TRecordView {
    std::int32_t Index = 0;
    std::int64_t RecordOffset = 0;
    TEntryRecord Record;
    TEntryExtent Extent;
};

struct TTableSurvey {
    TArchiveHeader Header;
    std::int64_t ArchiveSize = 0;
    // The width of the numbers in the output names.
    std::int32_t Digits = 0;
    std::vector<TRecordView> Records;
    bool EndedEarly = false;

    std::int32_t Live = 0;    // records that make a file: every one but the empty ones
    std::int32_t Empty = 0;   // records with a zero field
    std::int32_t Damaged = 0; // live entries that are cut or have a bad offset
    std::int64_t Bytes = 0;   // the entries' bytes the archive holds, all added up

    // The damage a run of every entry would meet.
    TDamage Damage() const;
    // The damage that is not one entry's: a table that ends early, a negative count.
    bool TableDamaged() const;
};

// Reads the table of an archive whose header has been read.
TTableSurvey SurveyTable(TStream& Stream, const TArchiveHeader& Header);

// Opens the archive to read, shared with other readers, and reads its header and table.
// TArchiveRefused for no such file and for a file of another kind; every other failure to open or
// read it is a TError.
TTableSurvey SurveyArchive(const std::string& PakFile);

// The pairs of entries whose bytes in the archive overlap, with record indexes as the ids.
TOverlapReport FindOverlaps(const TTableSurvey& Survey, std::size_t Limit);

// The name of the file a run makes for the record, or "" for an empty record.
std::string OutputName(const TTableSurvey& Survey, const TRecordView& View);

} // namespace quorvin
