#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/NumberText.h"

namespace quorvin {

std::string TPakUnpacker::PadNumber(std::int32_t Number) const {
    std::string Text = IntToStr(Number);
    if (static_cast<std::int32_t>(Text.size()) < FDigits) {
        Text.insert(0, FDigits - Text.size(), '0');
    }
    return Text;
}

std::string TPakUnpacker::ExtensionFor(std::int32_t Code) {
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

} // namespace quorvin
