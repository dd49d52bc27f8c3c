#include "runtime/TextFile.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"
#include "runtime/TFileHandle.h"

#include <cerrno>
#include <fcntl.h>

namespace quorvin {

void AppendLine(const std::string& Path, std::string_view Line) {
    // A link in the file's place is not followed: the file is written where it is named, or not.
    TFileHandle File(sys::Open(
        Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | sys::kNoFollow | sys::kNoWait, 0666));
    if (!File) {
        throw TInOutError(errno, Path);
    }
    // The line and its end go out together, in one system call as a rule.
    std::string Text;
    Text.reserve(Line.size() + 2);
    Text.append(Line).append("\r\n");
    std::string_view Rest = Text;
    while (!Rest.empty()) {
        const ssize_t Written = sys::Write(File.Get(), Rest.data(), Rest.size());
        if (Written < 0) {
            throw TInOutError(errno, Path);
        }
        Rest.remove_prefix(static_cast<std::size_t>(Written));
    }
    if (const int Error = File.Close(); Error != 0) {
        throw TInOutError(Error, Path);
    }
}

} // namespace quorvin
