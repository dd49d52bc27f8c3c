/*
 * Reduces repeated timings to single figures, with 0 standing for an empty list, so callers can
 * print a side that was never measured.
 */
#include "bench/Statistics.h"

#include <algorithm>
#include <utility>

namespace quorvin {

double Median(std::vector<double> Values) {
    if (Values.empty()) {
        return 0;
    }
    std::sort(Values.begin(), Values.end());
    // For 1, 2, 4, 9 Middle is 2, and the result is (2 + 4) / 2 = 3.
    const std::size_t Middle = Values.size() / 2;
    return Values.size() % 2 == 1 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

double MedianRatio(const std::vector<double>& Numerators, const std::vector<double>& Denominators) {
    std::vector<double> Ratios;
    for (std::size_t i = 0; i < std::min(Numerators.size(), Denominators.size()); ++i) {
        Ratios.push_back(Numerators[i] / Denominators[i]);
    }
    return Median(std::move(Ratios));
}

double Largest(const std::vector<double>& Values) {
    return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
}

} // namespace quorvin
