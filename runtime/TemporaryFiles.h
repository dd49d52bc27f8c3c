#pragma once

// The temporary files a file is written under before it takes its name, where it cannot be made
// unnamed (runtime/TOutputFile.h). A temporary name says whose it is and what it stands for, and no
// file of a user's has one by chance: hidden (a leading dot, and on Windows the hidden attribute
// as well), the name it stands for, the program's mark and a random part:
// ".0.wav.quorvin-k3x90qza" for "0.wav". A user's "0.wav.partial" or ".0.wav.tmp" is no temporary
// file of this program's, and is never touched.
//
// A writer holds its temporary file until the file has its final name: on Windows it has it open
// shared with no one, elsewhere it holds an exclusive lock on it. A temporary file that nobody
// holds was left by a process that ended without finishing it; a run removes those of its folder
// once it is under way (RemoveLeftoverTemporaries). One that is held is never touched, nor one
// that cannot be this user's: on POSIX systems a file another user owns, on Windows one that is
// not hidden.

#include "runtime/TFileHandle.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvin {

// A new temporary name for Path, in Path's folder: another random part every call. It is no
// longer than 255 bytes where Path's last part is not: that part is shortened in it where it must
// be.
std::string TemporaryNameFor(const std::string& Path);

// Whether Name, the last part of a path, is a temporary name of this program's.
bool IsTemporaryName(std::string_view Name);

// Makes the file Name, which must not exist, open for writing and held (on Windows hidden, and
// marked for the system to remove if the process ends before it is named). No handle, with errno
// set, when it cannot: EEXIST when the name is taken, or when it was lost to a cleaner at once.
TFileHandle CreateTemporary(const std::string& Name);

// Removes the file under Name if it is a temporary file of this user's that nobody holds. True
// when it was removed.
bool RemoveStaleTemporary(const std::string& Name);

// Removes every temporary file of this program's in Folder that is this user's and that nobody
// holds, found by one reading of the folder; the paths of those removed, in the order of their
// names. A folder that is not there, or cannot be read, holds none.
std::vector<std::string> RemoveLeftoverTemporaries(const std::string& Folder);

// The same for the folder that holds the file Path, whose name is to be written there.
std::vector<std::string> RemoveLeftoverTemporariesBeside(const std::string& Path);

} // namespace quorvin
