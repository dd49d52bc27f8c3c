#pragma once

// What every bench makes of its repeated timings: each side is timed the same way, and the
// figures reported are the median of the repetitions and, for latencies, the worst one.

#include <chrono>
#include <vector>

namespace quorvin {

// Seconds that Action took, by the monotonic clock.
template <typename TAction> double TimeSeconds(TAction&& Action) {
    const auto Start = std::chrono::steady_clock::now();
    Action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
double Median(std::vector<double> Values);

// The median of Numerators[i] / Denominators[i], over the pairs both hold; 0 for none.
double MedianRatio(const std::vector<double>& Numerators, const std::vector<double>& Denominators);

// The largest value; 0 for none.
double Largest(const std::vector<double>& Values);

} // namespace quorvin
