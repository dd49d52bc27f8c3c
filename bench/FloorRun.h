#pragma once

// The floor of an unpacking run: the same files and the same log, made with nothing but the
// system calls they cannot do without. Open the archive once; for each entry read its record,
// create its file, let the system copy the bytes, close it; open, write and close the log for
// each of its lines. No locks, no buffers, no progress.

#include <atomic>
#include <string>

namespace quorvin {

// Unpacks PakFile into the existing folder Dir; a failing call is a std::system_error. Stop is
// read before every record, as the run reads its own flag, and ends the walk when set.
void RunFloor(const std::string& PakFile, const std::string& Dir, const std::atomic<bool>& Stop);

} // namespace quorvin
