/*
 * Empties the handle before the system close, so a second Close returns 0 and touches no
 * descriptor.
 */
#include "runtime/TFileHandle.h"

#include "runtime/Sys.h"

#include <cerrno>

namespace quorvin {

int TFileHandle::Close() noexcept {
    if (FFd < 0) {
        return 0;
    }
    const int Result = sys::Close(std::exchange(FFd, -1));
    return Result == 0 ? 0 : errno;
}

} // namespace quorvin
