#pragma once

// The temporary files a file is written under before it takes its name: "NAME.partial", or
// "NAME.partial-2", "NAME.partial-3", ... while another writer holds the earlier ones.
//
// A writer holds its temporary file for as long as it is one: on Windows it has it open shared
// with no one, elsewhere it holds an exclusive lock on it. A temporary file that nobody holds was
// left by a process that ended without finishing it, and whoever meets it may remove it; one that
// is held is never touched.

#include "runtime/TFileHandle.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvin {

// The temporary name for Path; Attempt counts from 1.
std::string TemporaryName(const std::string& Path, int Attempt);

// The name Name is a temporary name of ("out" for "out.partial" and "out.partial-7"); nullopt for
// a name that is no temporary one.
std::optional<std::string> TemporaryOf(std::string_view Name);

// Makes the file Name, which must not exist, open for writing and held. No handle, with errno set,
// when it cannot: EEXIST when the name is taken, or when it was lost to a cleaner at once.
TFileHandle CreateTemporary(const std::string& Name);

// Removes the file under Name if it is a temporary file that nobody holds. True when the name is
// free afterwards (nothing was there, or the file was removed); false when it is held, or is not a
// file, or its being free cannot be told (a file system that locks nothing).
bool RemoveStaleTemporary(const std::string& Name);

// Removes every temporary file of Path that nobody holds, in the order of their numbers, up to
// the first free name.
void RemoveStaleTemporaries(const std::string& Path);

} // namespace quorvin
