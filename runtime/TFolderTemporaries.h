#pragma once

// The temporary files (runtime/TemporaryFiles.h) that a folder held when a run began, found by one
// reading of the folder: a run that writes many files into it then looks for those of a name only
// where the folder held some, instead of asking the system about every name it writes.
//
// Temporary files that appear after the reading belong to another run that was at work meanwhile:
// whatever of them is left when that run ends is the next run's to find. A writer that needs a
// temporary name itself still frees a name it finds taken by one left behind.

#include <string>
#include <unordered_set>

namespace quorvin {

class TFolderTemporaries {
public:
    // Reads Folder once. A folder that is not there holds none; one that cannot be read leaves
    // every name to be looked at as it is written.
    explicit TFolderTemporaries(const std::string& Folder);

    // Removes the temporary files of Path, the name Folder + PathDelim + NAME, that nobody holds
    // (RemoveStaleTemporaries), if the folder held any of them when it was read.
    void RemoveStale(const std::string& Path) const;

private:
    // The paths whose temporary files were found.
    std::unordered_set<std::string> FPaths;
    bool FRead = false;
};

} // namespace quorvin
