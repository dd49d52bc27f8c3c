/*
 * Finds the lowest offset in an entry at which a TGA image or a 3D Studio model starts and
 * accounts for all bytes up to the entry's end. Each search tries the offsets below kSearchLimit
 * in turn and gives nullopt when none fits. For TGA, the end computed from the header must meet
 * the entry's end or the limit set by a footer. The little-endian readers check no bounds, so
 * their callers compare sizes first.
 */
#include "tests/fuzz/ExpectedPayload.h"

#include <algorithm>

namespace quorvin::fuzz {

namespace {

std::int64_t Byte(std::string_view Bytes, std::int64_t At) {
    // Without the unsigned cast a byte from 0x80 up could turn negative and spoil the values
    // joined from it.
    return static_cast<unsigned char>(Bytes[static_cast<std::size_t>(At)]);
}

std::int64_t Word(std::string_view Bytes, std::int64_t At) {
    return Byte(Bytes, At) | Byte(Bytes, At + 1) << 8;
}

std::int64_t Long(std::string_view Bytes, std::int64_t At) {
    // The 64-bit type keeps a value with its top bit set positive: four bytes of 0xFF give
    // 4294967295.
    return Word(Bytes, At) | Word(Bytes, At + 2) << 16;
}

bool In(std::int64_t Value, std::initializer_list<std::int64_t> Set) {
    return std::find(Set.begin(), Set.end(), Value) != Set.end();
}

// Where the image data of a TGA header at At ends, or -1 where the header is no valid one or
// its run-length packets do not hold its pixels before the entry ends.
std::int64_t TgaDataEnd(std::string_view Entry, std::int64_t At) {
    const auto Size = static_cast<std::int64_t>(Entry.size());
    if (Size - At < 18) {
        return -1;
    }
    const std::int64_t IdLength = Byte(Entry, At);
    const std::int64_t MapType = Byte(Entry, At + 1);
    const std::int64_t Type = Byte(Entry, At + 2);
    const std::int64_t MapFirst = Word(Entry, At + 3);
    const std::int64_t MapLength = Word(Entry, At + 5);
    const std::int64_t MapBits = Byte(Entry, At + 7);
    const std::int64_t Width = Word(Entry, At + 12);
    const std::int64_t Height = Word(Entry, At + 14);
    const std::int64_t Bits = Byte(Entry, At + 16);
    const std::int64_t Descriptor = Byte(Entry, At + 17);
    const bool Mapped = Type == 1 || Type == 9;
    const bool Grey = Type == 3 || Type == 11;
    if (!In(Type, {1, 2, 3, 9, 10, 11}) || MapType > 1 || Descriptor >= 0x40) {
        return -1;
    }
    // Without a colour map the three map fields must all be zero, and an indexed type is refused.
    if (MapType == 0 && (Mapped || MapFirst != 0 || MapLength != 0 || MapBits != 0)) {
        return -1;
    }
    if (MapType == 1 && ((Mapped && MapLength == 0) || !In(MapBits, {15, 16, 24, 32}))) {
        return -1;
    }
    if (Mapped || Grey ? !In(Bits, {8, 16}) : !In(Bits, {15, 16, 24, 32})) {
        return -1;
    }
    if (Width == 0 || Height == 0) {
        return -1;
    }
    const std::int64_t PixelBytes = (Bits + 7) / 8;
    // A map may accompany an image that does not use it, and its bytes are skipped all the same.
    // Bits round up to whole bytes, so 15 take 2. MapFirst adds nothing, since only MapLength
    // entries are stored.
    std::int64_t Position = At + 18 + IdLength + MapLength * ((MapBits + 7) / 8);
    if (Type < 9) {
        // This may lie past the entry's end, which ExpectTgaStart checks.
        return Position + Width * Height * PixelBytes;
    }
    for (std::int64_t Left = Width * Height; Left > 0;) {
        if (Position >= Size) {
            return -1;
        }
        const std::int64_t Head = Byte(Entry, Position);
        const std::int64_t Count = (Head & 0x7F) + 1;
        if (Count > Left) {
            return -1;
        }
        Left -= Count;
        // For 24-bit pixels, head 0x83 repeats one pixel 4 times and takes 1 + 3 = 4 bytes, while
        // 0x03 is followed by 4 pixels and takes 1 + 12 = 13.
        Position += 1 + (Head >= 0x80 ? PixelBytes : Count * PixelBytes);
    }
    return Position;
}

// Where the image data must end, counted in the entry, for an image at At that runs to a TGA 2.0
// footer at the entry's end; -1 when there is no footer, or one whose areas lie beyond it.
std::int64_t FooterDataEnd(std::string_view Entry, std::int64_t At) {
    const auto Size = static_cast<std::int64_t>(Entry.size());
    // The explicit length keeps the closing zero byte in the signature.
    constexpr std::string_view kSignature("TRUEVISION-XFILE.\0", 18);
    if (Size < 26 || Entry.substr(static_cast<std::size_t>(Size - 18)) != kSignature) {
        return -1;
    }
    const std::int64_t FooterAt = Size - 26 - At; // counted from the image's start
    std::int64_t End = FooterAt;
    // Both offsets count from the image's start, and zero means no such area. With Size 230 and At
    // 4 the footer is at 200; areas of 150 and 0 give 4 + 150 = 154.
    for (const std::int64_t Area : {Long(Entry, Size - 26), Long(Entry, Size - 22)}) {
        if (Area == 0) {
            continue;
        }
        if (Area > FooterAt) {
            return -1;
        }
        End = std::min(End, Area);
    }
    return At + End;
}

} // namespace

std::optional<std::int64_t> ExpectTgaStart(std::string_view Entry) {
    const auto Size = static_cast<std::int64_t>(Entry.size());
    for (std::int64_t At = 0; At < std::min(Size, kSearchLimit); ++At) {
        const std::int64_t End = TgaDataEnd(Entry, At);
        if (End < 0 || End > Size) {
            continue;
        }
        // End is not negative here, so the -1 of a missing footer cannot match it.
        if (End == Size || End == FooterDataEnd(Entry, At)) {
            return At;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> Expect3dsStart(std::string_view Entry) {
    const auto Size = static_cast<std::int64_t>(Entry.size());
    for (std::int64_t At = 0; At < std::min(Size, kSearchLimit); ++At) {
        // Twelve bytes hold two chunk headers of 6 each. The size test comes first because it
        // guards the reads after it.
        if (Size - At < 12 || Word(Entry, At) != 0x4D4D || Long(Entry, At + 2) != Size - At) {
            continue;
        }
        const std::int64_t First = Word(Entry, At + 6);
        const std::int64_t Length = Long(Entry, At + 8);
        // A chunk's length includes its own header, so the first inner one has at least 6 bytes
        // and, in a model of 100, at most 94.
        if ((First == 0x0002 || First == 0x3D3D) && Length >= 6 && Length <= Size - At - 6) {
            return At;
        }
    }
    return std::nullopt;
}

} // namespace quorvin::fuzz
