#include "archive/TgaPayload.h"

#include "archive/PayloadSearch.h"
#include "archive/RunLengthSweep.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace quorvin {

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr std::int64_t kFooterSize = 26;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE."; // and the terminating zero

struct TTgaHeader {
    std::int64_t DataStart = 0; // from the header's start
    std::int64_t Pixels = 0;
    std::int64_t PixelBytes = 0;
    bool RunLength = false;
};

bool IsOneOf(std::uint32_t Value, std::initializer_list<std::uint32_t> Allowed) {
    return std::find(Allowed.begin(), Allowed.end(), Value) != Allowed.end();
}

std::optional<TTgaHeader> DecodeHeader(std::span<const std::byte> Bytes) {
    if (Bytes.size() < kHeaderSize) {
        return std::nullopt;
    }
    const auto Byte = [&](std::size_t At) { return std::to_integer<std::uint32_t>(Bytes[At]); };
    const std::uint32_t MapType = Byte(1);
    const std::uint32_t ImageType = Byte(2);
    const std::uint32_t MapLength = ReadLE16At(Bytes, 5);
    const std::uint32_t MapBits = Byte(7);
    const std::uint32_t Bits = Byte(16);
    if (!IsOneOf(ImageType, {1, 2, 3, 9, 10, 11}) || MapType > 1 || (Byte(17) & 0xC0) != 0) {
        return std::nullopt;
    }
    // A map of no entries is allowed beside true-colour or grey pixels, which never look at it;
    // a mapped image needs one for its indices.
    const bool Mapped = ImageType == 1 || ImageType == 9;
    if (MapType == 0 ? (Mapped || ReadLE16At(Bytes, 3) != 0 || MapLength != 0 || MapBits != 0)
                     : ((Mapped && MapLength == 0) || !IsOneOf(MapBits, {15, 16, 24, 32}))) {
        return std::nullopt;
    }
    const bool Grey = ImageType == 3 || ImageType == 11;
    if (!IsOneOf(Bits, Mapped || Grey ? std::initializer_list<std::uint32_t>{8, 16}
                                      : std::initializer_list<std::uint32_t>{15, 16, 24, 32})) {
        return std::nullopt;
    }
    const std::int64_t Width = ReadLE16At(Bytes, 12);
    const std::int64_t Height = ReadLE16At(Bytes, 14);
    if (Width == 0 || Height == 0) {
        return std::nullopt;
    }
    TTgaHeader Header;
    Header.DataStart = static_cast<std::int64_t>(kHeaderSize) + Byte(0) +
                       std::int64_t{MapLength} * ((MapBits + 7) / 8);
    Header.Pixels = Width * Height;
    Header.PixelBytes = (Bits + 7) / 8;
    Header.RunLength = ImageType >= 9;
    return Header;
}

// The entry's TGA 2.0 footer, read once when first asked for.
class TFooter {
public:
    explicit TFooter(TEntryReader& Entry) : FEntry(Entry) {}

    // Where, counted from the payload's start, the image data must end for a payload that starts
    // at Start and runs to this footer; nullopt when the entry ends in no footer, or in one whose
    // areas lie outside that payload.
    std::optional<std::int64_t> DataEnd(std::int64_t Start) {
        if (!FRead) {
            Read();
        }
        if (!FPresent) {
            return std::nullopt;
        }
        const std::int64_t FooterAt = FEntry.Size() - kFooterSize - Start;
        std::int64_t End = FooterAt;
        for (const std::int64_t Area : {FExtension, FDeveloper}) {
            if (Area == 0) {
                continue;
            }
            if (Area > FooterAt) {
                return std::nullopt;
            }
            End = std::min(End, Area);
        }
        return End;
    }

private:
    void Read() {
        FRead = true;
        std::array<std::byte, kFooterSize> Bytes;
        const std::int64_t At = FEntry.Size() - kFooterSize;
        if (At < 0 || FEntry.ReadAt(At, Bytes) < kFooterSize ||
            std::memcmp(Bytes.data() + 8, kFooterSignature, sizeof kFooterSignature) != 0) {
            return;
        }
        FPresent = true;
        FExtension = ReadLE32At(Bytes, 0);
        FDeveloper = ReadLE32At(Bytes, 4);
    }

    TEntryReader& FEntry;
    bool FRead = false;
    bool FPresent = false;
    std::int64_t FExtension = 0;
    std::int64_t FDeveloper = 0;
};

} // namespace

std::optional<std::int64_t> FindTgaPayload(TEntryReader& Entry) {
    // An uncompressed image is decided from its header alone. The packets of run-length images
    // are walked afterwards, all of them in one pass, and only for headers before the first
    // uncompressed image that is whole: the first offset that passes either way wins.
    TFooter Footer(Entry);
    const std::int64_t Size = Entry.Size();
    std::vector<TRunLengthImage> RunLength;
    const std::optional<std::int64_t> Plain =
        FindFirstOffset(Entry, kHeaderSize, [&](std::int64_t At, std::span<const std::byte> Bytes) {
            const std::optional<TTgaHeader> Header = DecodeHeader(Bytes);
            if (!Header) {
                return false;
            }
            const std::int64_t DataStart = At + Header->DataStart;
            if (Header->RunLength) {
                const std::optional<std::int64_t> FooterEnd = Footer.DataEnd(At);
                RunLength.push_back({At, DataStart, Header->Pixels, Header->PixelBytes,
                                     FooterEnd ? At + *FooterEnd : -1});
                return false;
            }
            const std::int64_t DataEnd = DataStart + Header->Pixels * Header->PixelBytes;
            if (DataEnd > Size) {
                return false;
            }
            if (DataEnd == Size) {
                return true;
            }
            const std::optional<std::int64_t> FooterEnd = Footer.DataEnd(At);
            return FooterEnd && At + *FooterEnd == DataEnd;
        });
    if (RunLength.empty()) {
        return Plain;
    }
    // Every run-length header was met before Plain, so any of them that is whole comes first.
    const std::optional<std::int64_t> Packed =
        FirstWholeRunLengthImage(Entry, std::move(RunLength));
    return Packed ? Packed : Plain;
}

} // namespace quorvin
