#include "archive/ExtractLog.h"

#include "archive/TPakUnpacker.h"
#include "runtime/FileSystem.h"
#include "runtime/NumberText.h"
#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileHandle.h"
#include "runtime/TFileStream.h"
#include "runtime/TextFile.h"
#include "runtime/Translation.h"

#include <cerrno>
#include <fcntl.h>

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

// The log only ever grows a plain file of its own: a link in its place could lead anywhere
// outside the folder, and the archive under the log's name must not grow. Such a log is refused
// before the run writes anything. A name the system cannot look at is left to the first line,
// which reports it.
void TPakUnpacker::CheckLog(const std::string& Dir) {
    const std::string Path = LogPath(Dir);
    sys::TNameKind Kind = sys::TNameKind::Missing;
    if (sys::NameKind(Path.c_str(), &Kind) != 0 || Kind == sys::TNameKind::Missing) {
        return;
    }
    if (Kind == sys::TNameKind::Link) {
        throw FileRefusal(TFileAction::Open, Path, TrNoop("It is a symbolic link"));
    }
    if (Kind != sys::TNameKind::File) {
        throw FileRefusal(TFileAction::Open, Path, TrNoop("It is not a regular file"));
    }
    // On Windows the archive does not even open here, being shared with no one; a program that
    // only reads the log shares it, and is no reason to refuse.
    const TFileHandle Log(
        sys::Open(Path.c_str(), O_RDONLY | sys::kNoFollow | sys::kNoWait | sys::kShareAll));
    sys::TFileId Id;
    if ((!Log && errno == EWOULDBLOCK) ||
        (Log && sys::Identify(Log.Get(), &Id) == 0 && TFileStream::IsHeld(Id))) {
        throw FileError(TFileAction::Open, Path, EWOULDBLOCK);
    }
}

} // namespace quorvin
