/*
 * Turns integers into decimal or upper-case hexadecimal text, and narrows 64-bit values to 32 bits
 * by throwing rather than dropping bits; no state is kept between calls.
 */
#include "runtime/NumberText.h"

#include "runtime/TError.h"
#include "runtime/Translation.h"

#include <charconv>
#include <limits>

namespace quorvin {

std::string IntToStr(std::int64_t Value) {
    return std::to_string(Value);
}

std::string IntToHex(std::uint32_t Value, int Digits) {
    // Eight characters hold the longest value, FFFFFFFF, so to_chars cannot run out of room and
    // Error needs no look. No terminator is written; End marks the length.
    char Buffer[8];
    const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, 16);
    std::string Text(Buffer, End);
    for (char& Digit : Text) {
        if (Digit >= 'a') {
            Digit = static_cast<char>(Digit - 'a' + 'A');
        }
    }
    if (static_cast<int>(Text.size()) < Digits) {
        // Digits is above the text's length here, so positive.
        Text.insert(0, static_cast<std::size_t>(Digits) - Text.size(), '0');
    }
    return Text;
}

std::int32_t CheckedInt32(std::int64_t Value) {
    if (Value < std::numeric_limits<std::int32_t>::min() ||
        Value > std::numeric_limits<std::int32_t>::max()) {
        throw TError("Range check error", Tr("Range check error"));
    }
    return static_cast<std::int32_t>(Value);
}

} // namespace quorvin
