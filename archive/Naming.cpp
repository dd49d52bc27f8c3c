/*
 * Builds output file names from an entry's index and type code. The free functions do the work;
 * the TPakUnpacker members forward to them, with FDigits as the width.
 */
#include "archive/Naming.h"

#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/NumberText.h"

namespace quorvin {

std::int32_t DigitsOf(std::int32_t Count) {
    // Measures the count, not the last index: 100 entries give three digits, though index 99 needs
    // two.
    return static_cast<std::int32_t>(IntToStr(Count).size());
}

std::string PadNumber(std::int32_t Number, std::int32_t Digits) {
    std::string Text = IntToStr(Number);
    // Compared signed, so a zero or negative Digits adds nothing. A longer number is never cut:
    // 123 at width 2 stays "123".
    if (static_cast<std::int32_t>(Text.size()) < Digits) {
        // Digits is above the text's length here, so positive.
        Text.insert(0, static_cast<std::size_t>(Digits) - Text.size(), '0');
    }
    return Text;
}

std::string ExtensionFor(std::int32_t Code) {
    switch (Code) {
    case kWavCode:
        return ".wav";
    case kMp3Code:
        return ".mp3";
    default:
        // A negative code shows as its 32-bit two's complement.
        return "." + IntToHex(static_cast<std::uint32_t>(Code), 2);
    }
}

std::string EntryFileName(std::int32_t Index, std::int32_t Digits, std::int32_t Code) {
    return PadNumber(Index, Digits) + ExtensionFor(Code);
}

std::string TPakUnpacker::PadNumber(std::int32_t Number) const {
    return quorvin::PadNumber(Number, FDigits);
}

std::string TPakUnpacker::ExtensionFor(std::int32_t Code) {
    // Unqualified, the name would find this member and call itself without end.
    return quorvin::ExtensionFor(Code);
}

} // namespace quorvin
