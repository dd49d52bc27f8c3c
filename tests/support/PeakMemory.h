#pragma once

// The most memory this process has held at once, resident: what a user sees a program take. A
// test runs in a process of its own under CTest, so the growth of this figure over a piece of work
// is what that work took at its peak.

namespace quorvin::test {

// Whether the peak says what the code takes: under AddressSanitizer, freed memory is held back and
// every allocation has a shadow, so a test of memory skips itself there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeaksMeasured = false;
#else
inline constexpr bool kPeaksMeasured = true;
#endif

// In KiB: ru_maxrss on Linux, the peak working set on Windows.
long PeakResidentKiB();

// The KiB the peak grew by while Work ran.
template <class TWork> long PeakGrowthKiB(TWork&& Work) {
    const long Before = PeakResidentKiB();
    Work();
    return PeakResidentKiB() - Before;
}

} // namespace quorvin::test
