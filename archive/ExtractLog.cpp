#include "archive/ExtractLog.h"

#include "archive/TPakUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/TextFile.h"

namespace quorvin {

std::string LogPath(const std::string& Dir) {
    return Dir + PathDelim + kLogName;
}

std::string EntryLine(const std::string& Name, std::int64_t RecordOffset,
                      const TEntryRecord& Record) {
    return Name + " [" + IntToHex(static_cast<std::uint32_t>(RecordOffset), 8) +
           "]: " + IntToHex(static_cast<std::uint32_t>(Record.Offset), 8) + ", " +
           IntToHex(static_cast<std::uint32_t>(Record.Size), 8);
}

// The log is reopened for every line, so that nothing is held open between lines and a run that
// ends in an error, or a crash, leaves every line written so far on disk.
void TPakUnpacker::WriteLog(const std::string& Dir, const std::string& Line) {
    AppendLine(LogPath(Dir), Line);
}

} // namespace quorvin
