#pragma once

// System errors of Windows as the errno values the rest of the run-time layer speaks, so that
// IoErrorText names them as it names the errors of other systems: "File access denied" (access
// denied, a file another program holds, write protection), "Disk full", "Invalid filename" (no
// such file or folder, a name the system refuses), and "I/O error 5" (EIO) for the rest.

#include <cstdint>

namespace quorvin::win32 {

// The errno value of a Win32 error code (GetLastError). A file in use by another program (a
// sharing or lock violation) is EWOULDBLOCK, as a lock refused elsewhere.
int ErrnoFromWin32(std::uint32_t Code);

// Sets errno from the calling thread's last Win32 error and returns -1.
int FailFromLastError();

} // namespace quorvin::win32
