#include "runtime/TFolderTemporaries.h"

#include "runtime/FileSystem.h"
#include "runtime/Sys.h"
#include "runtime/TemporaryFiles.h"

#include <cerrno>
#include <string_view>

namespace quorvin {

namespace {

// Windows takes names in either letter case as one; the names the programs write differ in ASCII
// letters at most.
std::string Key(std::string Path) {
#ifdef _WIN32
    for (char& Letter : Path) {
        if (Letter >= 'A' && Letter <= 'Z') {
            Letter = static_cast<char>(Letter - 'A' + 'a');
        }
    }
#endif
    return Path;
}

} // namespace

TFolderTemporaries::TFolderTemporaries(const std::string& Folder) {
    const int Result = sys::ReadFolder(Folder.c_str(), [&](std::string_view Name) {
        if (const auto Of = TemporaryOf(Name)) {
            FPaths.insert(Key(Folder + PathDelim + *Of));
        }
    });
    FRead = Result == 0 || errno == ENOENT;
}

void TFolderTemporaries::RemoveStale(const std::string& Path) const {
    if (!FRead || FPaths.contains(Key(Path))) {
        RemoveStaleTemporaries(Path);
    }
}

} // namespace quorvin
