#pragma once

// The range check of a progress display, shared by every front end so that all of them refuse a
// range the same way.

#include <cstdint>

namespace quorvin {

// Refuses a maximum below the minimum with an error (TError).
void CheckProgressRange(std::int32_t Min, std::int32_t Max);

} // namespace quorvin
