#pragma once

// Writing the archive a pack plan (PackPlan.h) makes: the original copied whole, in order, with the
// changed records and the replaced bytes put over it, then the appended entries. The file appears
// under its name only once it is complete (runtime/TOutputFile.h); the original is only read.

#include "archive/PackPlan.h"

#include <functional>
#include <string>

namespace quorvin {

class TFileStream;

// Writes NewPak from Original (whose path is OriginalPath) and the plan, which must refuse nothing.
// Progress(Done, Total) is called between pieces of a few megabytes with the bytes written so far:
// a front end may stop the write there by throwing, and nothing is left of NewPak. A file of the
// folder or the original that changed since the plan was made is an error that names it: a file of
// the folder is copied only while it is the file the plan read, with the size and the time of its
// last write it had then (TReplacement::Stamp).
void WritePack(TFileStream& Original, const std::string& OriginalPath, const TPackPlan& Plan,
               const std::string& NewPak,
               const std::function<void(std::int64_t Done, std::int64_t Total)>& Progress = {});

} // namespace quorvin
