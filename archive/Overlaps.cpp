#include "archive/Overlaps.h"

#include <algorithm>

namespace quorvin {

// One sweep in the order of the starts, with the ranges still open in a heap by their end: each
// range overlaps exactly the open ranges that end after it starts. O(n log n) to count, however
// many pairs there are.
TOverlapReport FindOverlaps(std::vector<TDataRange> Ranges, std::size_t Limit) {
    std::erase_if(Ranges, [](const TDataRange& Range) { return Range.End <= Range.Start; });
    std::sort(Ranges.begin(), Ranges.end(), [](const TDataRange& A, const TDataRange& B) {
        return A.Start != B.Start ? A.Start < B.Start : A.Id < B.Id;
    });
    // A heap by end, the soonest on top, kept by hand so that a short list can look through it.
    const auto EndsLater = [](const TDataRange& A, const TDataRange& B) { return A.End > B.End; };
    std::vector<TDataRange> Open;

    TOverlapReport Report;
    std::vector<TOverlap> Found;
    for (const TDataRange& Range : Ranges) {
        while (!Open.empty() && Open.front().End <= Range.Start) {
            std::pop_heap(Open.begin(), Open.end(), EndsLater);
            Open.pop_back();
        }
        Report.Pairs += static_cast<std::int64_t>(Open.size());
        if (Report.Listed.size() < Limit && !Open.empty()) {
            Found.clear();
            for (const TDataRange& Other : Open) {
                Found.push_back({std::min(Other.Id, Range.Id), std::max(Other.Id, Range.Id),
                                 Range.Start, std::min(Other.End, Range.End) - Range.Start});
            }
            const auto Take =
                static_cast<std::ptrdiff_t>(std::min(Limit - Report.Listed.size(), Found.size()));
            std::partial_sort(Found.begin(), Found.begin() + Take, Found.end(),
                              [](const TOverlap& A, const TOverlap& B) {
                                  return A.First != B.First ? A.First < B.First
                                                            : A.Second < B.Second;
                              });
            Report.Listed.insert(Report.Listed.end(), Found.begin(), Found.begin() + Take);
        }
        Open.push_back(Range);
        std::push_heap(Open.begin(), Open.end(), EndsLater);
    }
    return Report;
}

} // namespace quorvin
