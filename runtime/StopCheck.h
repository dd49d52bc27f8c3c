#pragma once

// Long work on one file (decoding a large image, reading or writing a large model) calls a check
// between its steps, every few milliseconds at most: a caller that wants the work to end throws
// from it, and the work leaves by that exception, holding nothing. An empty check never stops.

#include <functional>

namespace quorvin {

using TStopCheck = std::function<void()>;

// Calls Check where there is one.
inline void CheckStop(const TStopCheck& Check) {
    if (Check) {
        Check();
    }
}

} // namespace quorvin
