#include "runtime/FileSystem.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"

namespace quorvin {

bool FileExists(const std::string& Name) {
    struct stat Info {};
    return !Name.empty() && sys::Stat(Name.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

void ForceDirectories(const std::string& Dir) {
    if (Dir.empty()) {
        throw TError("Unable to create directory");
    }
    // Every prefix that ends before a separator is a parent; the ones that exist already are
    // refused by the system, which is fine.
    for (std::string::size_type End = Dir.find(PathDelim, 1); End != std::string::npos;
         End = Dir.find(PathDelim, End + 1)) {
        sys::MakeDir(Dir.substr(0, End).c_str());
    }
    sys::MakeDir(Dir.c_str());
}

} // namespace quorvin
