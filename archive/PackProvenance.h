#pragma once

// Whether a folder's files came from the archive they are to go back into. The folder's
// Extract.log holds, for each file of a run, the record it came from and what that record said:
// its data offset and size. Where the last run's lines disagree with the archive's own table, the
// folder was unpacked from another archive (an earlier version of it, say), and each entry of that
// version that differs would go back in unseen. A folder with no log (files copied in by hand)
// says nothing either way.

#include "archive/TableSurvey.h"

#include <optional>
#include <string>

namespace quorvin {

// The first entry line of the last run in Folder's log that the table of Survey does not hold as
// it is, with what the table holds instead.
struct TForeignEntry {
    std::string LogLine;
    // The line the record at that offset would give ("" when the table has no record there).
    std::string TableLine;
};

// nullopt where every entry line of the log's last run agrees with the table, where that run wrote
// none, and where the folder has no log. A line that is no entry line (a note a user added) is
// passed over. The log is read as a stream: only the last run's lines are kept. "cannot read
// "PATH": REASON" where the log is there but cannot be read.
std::optional<TForeignEntry> FindForeignEntry(const std::string& Folder,
                                              const TTableSurvey& Survey);

} // namespace quorvin
