#include "archive/PakFormat.h"
#include "archive/TPakUnpacker.h"
#include "runtime/NumberText.h"
#include "runtime/TStream.h"

#include <algorithm>

namespace quorvin {

bool TPakUnpacker::ReadHeader(TStream& Stream) {
    FFileCount = 0;
    FDigits = 0;

    Stream.Seek(0);
    std::string Signature;
    for (int i = 0; i < 3; ++i) {
        char Letter = 0;
        if (Stream.Read(&Letter, 1) < 1) {
            return false;
        }
        Signature += Letter;
    }
    if (std::find(kSignatures.begin(), kSignatures.end(), Signature) == kSignatures.end()) {
        return false;
    }

    // Count bytes missing at the end of a short file read as zero.
    std::array<std::byte, 4> Count{};
    Stream.Seek(kCountOffset);
    Stream.Read(Count.data(), Count.size());
    FFileCount = ReadLE32(Count);
    FDigits = static_cast<std::int32_t>(IntToStr(FFileCount).size());

    ResetProgress(FFileCount);
    return true;
}

} // namespace quorvin
