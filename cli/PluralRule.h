#pragma once

// The rule of a catalogue's Plural-Forms header: a C expression of n ("n%10==1 && n%100!=11 ? 0 :
// ..."), whose value is the index of the form to use for a count n.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvin {

class TPluralRule {
public:
    // English: one form for 1, the other for every other count.
    TPluralRule() : TPluralRule("n != 1") {}
    // std::invalid_argument when Expression is no expression of n.
    explicit TPluralRule(std::string_view Expression);

    std::uint64_t FormFor(std::uint64_t N) const;

private:
    std::string FExpression;
};

} // namespace quorvin
