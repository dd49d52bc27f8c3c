#pragma once

// The extraction log, "Extract.log" in the output folder: "=== Start ===", one line per
// extracted file, "=== Finish ===". It is never cleared; runs into the same folder add to it.
// Lines end in CR LF and hold ASCII only.

#include "archive/PakFormat.h"

#include <cstdint>
#include <string>

namespace quorvin {

inline constexpr const char* kLogName = "Extract.log";
inline constexpr const char* kStartLine = "=== Start ===";
inline constexpr const char* kFinishLine = "=== Finish ===";

std::string LogPath(const std::string& Dir);

// "07.mp3 [00000154]: 00001F40, 0000002A": the file's name, the offset of its record (8 digits
// at least), then the record's data offset and size (8 digits exactly).
std::string EntryLine(const std::string& Name, std::int64_t RecordOffset,
                      const TEntryRecord& Record);

} // namespace quorvin
