#pragma once

// quorvin-unpack --list: one line per record in table order, under a header line, and a summary;
// or, for scripts, the records alone as tab-separated fields.

#include <cstdio>

namespace quorvin {

struct TTableSurvey;

enum class TListForm { Aligned, Tsv };

// Writes the list; an error of the stream shows up when the caller flushes it.
void PrintListing(std::FILE* Out, const TTableSurvey& Survey, TListForm Form);

} // namespace quorvin
