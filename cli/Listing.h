#pragma once

// quorvin-unpack --list: one line per record in table order, under a header line, and a summary;
// or, for scripts, the records alone as tab-separated fields.

#include <cstdio>
#include <string>
#include <vector>

namespace quorvin {

struct TTableSurvey;

enum class TListForm { Aligned, Tsv };

// Writes the list; an error of the stream shows up when the caller flushes it. Names, one per
// record, are the names of the files where they are not those of a plain run (a run that cuts the
// game's headers off, or converts the payloads); nullptr for those of a plain run.
void PrintListing(std::FILE* Out, const TTableSurvey& Survey, TListForm Form,
                  const std::vector<std::string>* Names = nullptr);

} // namespace quorvin
