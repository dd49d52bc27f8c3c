#pragma once

// Files and folders by name. Names are used as they stand: never trimmed, never normalised.

#include "runtime/Sys.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvin {

// Joins a folder and a name. The separator is always added, also after a folder text that
// already ends in one. On Windows it is the backslash; there '/' separates folders in a given
// name as well.
#ifdef _WIN32
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif

// Where the last part of Path, its name in its folder, begins: after the last separator (on
// Windows after a drive's colon as well), or at 0.
std::size_t NameStart(const std::string& Path);

// The folder that holds Path, as Path names it ("a/" of "a/b", the separator kept); "." where Path
// names none.
std::string FolderOf(const std::string& Path);

// True when Name names something that exists and is not a folder. An empty name is no file.
bool FileExists(const std::string& Name);

// True when anything has the name, its last part taken as it is: a file, a folder, a link (one
// that points nowhere too). False where the system cannot tell.
bool NameTaken(const std::string& Name);

// True when Name is a folder, or a link to one.
bool FolderExists(const std::string& Name);

// Why a folder could not be made: the first folder on the way that could not, and the system's
// error number. No Errno: every folder is there.
struct TFolderFailure {
    std::string Folder;
    int Errno = 0;
};

// Makes Dir and every missing parent. An existing folder is fine, and a folder that cannot be
// made is not an error here: it shows up when something is written into it, and the returned
// failure says what went wrong for a front end that names it. An empty name is refused with
// "Unable to create directory". The root of a name ("/", and on Windows a drive such as "C:" or a
// share such as \\server\share) is never made.
TFolderFailure ForceDirectories(const std::string& Dir);

// One name in a folder, and whether it stands for a regular file (a link to one included).
struct TFolderItem {
    std::string Name;
    bool IsFile = false;
};

// The names in the folder Dir, sorted, "." and ".." left out. "cannot open "DIR": REASON" when
// it cannot be read.
std::vector<TFolderItem> ListFolder(const std::string& Dir);

// Which file Name stands for, links followed; nullopt when it cannot be opened (there is none, or
// it is not for this user to read). The look shares the file with everyone, so it is never
// refused for a file another program or this process holds.
std::optional<sys::TFileId> IdentifyFile(const std::string& Name);

// What a name stands for once its links are followed.
enum class TFileKind { Missing, File, Folder, Device, Pipe, Socket, Other };

// Where a new file given by a name is written, and what stands there now.
struct TNewFilePlace {
    // The name to write: the name itself, or where its symbolic links lead, so that the links stay
    // and lead to the new file (on Windows a link is written over as it stands).
    std::string Path;
    TFileKind Kind = TFileKind::Missing;
    // The name is a symbolic link, and Kind says what it leads to.
    bool Linked = false;
};

// Writes the files Paths, all of them in the folder Folder, to their disk, and Folder's names, and
// waits until they are there: one flush of the whole file system where the system has one for a
// user (Linux), otherwise each file's and the folder's. "cannot write "PATH": REASON" for the
// first that fails.
void FlushToDisk(const std::string& Folder, const std::vector<std::string>& Paths);

// Follows the links of Name, the one a new file is to have. A link that leads to nothing, in a
// folder that exists or not, gives the name it leads to. "cannot create "NAME": REASON" when the
// system cannot tell what stands there, or the links go round.
TNewFilePlace PlaceNewFile(const std::string& Name);

} // namespace quorvin
