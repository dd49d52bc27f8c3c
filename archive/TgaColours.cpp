/*
 * Converts between the values a TGA image stores and RGBA colours, in both directions, and refuses
 * the kinds and sizes that cannot be handled. A stored value becomes a colour through PixelColour,
 * which chooses between grey, colour map and true colour; TrueColourValue goes the other way. The
 * conversions rely on CheckKind having accepted the kind: they test for 15 and 16 bits and treat
 * any other depth as one byte a channel.
 */
#include "archive/TgaColours.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <initializer_list>

namespace quorvin::tga {

namespace {

bool IsOneOf(unsigned Value, std::initializer_list<unsigned> Allowed) {
    return std::find(Allowed.begin(), Allowed.end(), Value) != Allowed.end();
}

// Scales 0..31 to 0..255, rounding to the nearest: 16 gives (4080 + 15) / 31 = 132. Narrow5 turns
// each of the 32 results back into its source, so a 5-bit channel survives decoding and encoding
// unchanged.
std::uint8_t Widen5(std::uint32_t Value) {
    return static_cast<std::uint8_t>((Value * 255 + 15) / 31);
}

std::uint32_t Narrow5(std::uint8_t Channel) {
    return (Channel * 31u + 127) / 255;
}

} // namespace

// Alpha is part of the key, so colours that differ only in alpha stay distinct.
std::uint32_t Pack(const TRgba& Colour) {
    return std::uint32_t{Colour[0]} | std::uint32_t{Colour[1]} << 8 |
           std::uint32_t{Colour[2]} << 16 | std::uint32_t{Colour[3]} << 24;
}

std::uint32_t ReadValue(std::span<const std::byte> Bytes, std::size_t At, std::size_t Count) {
    std::uint32_t Value = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        Value |= std::to_integer<std::uint32_t>(Bytes[At + i]) << (8 * i);
    }
    return Value;
}

void AppendValue(std::vector<std::byte>& Out, std::uint32_t Value, std::size_t Count) {
    for (std::size_t i = 0; i < Count; ++i) {
        Out.push_back(static_cast<std::byte>((Value >> (8 * i)) & 0xFF));
    }
}

// A colour-mapped pixel takes its alpha from the map, so the size of a map entry decides, not that
// of the index. Grey of 16 bits is left out because its alpha is a whole byte.
bool OneBitAlpha(const TTgaKind& Kind) {
    return Kind.HasAlpha() && (Kind.Mapped() ? Kind.MapBits : Kind.Bits) == 16 && !Kind.Grey();
}

TRgba TrueColour(std::uint32_t Value, unsigned Bits, bool Alpha) {
    if (Bits == 15 || Bits == 16) {
        // A set top bit means opaque: with alpha, 0xFFFF is opaque white and 0x7FFF is white with
        // alpha 0.
        const bool Clear = Alpha && (Value & 0x8000) == 0;
        return {Widen5(Value >> 10 & 31), Widen5(Value >> 5 & 31), Widen5(Value & 31),
                static_cast<std::uint8_t>(Clear ? 0 : 255)};
    }
    return {Low8(Value >> 16), Low8(Value >> 8), Low8(Value),
            Alpha ? Low8(Value >> 24) : std::uint8_t{0xFF}};
}

std::uint32_t TrueColourValue(const TRgba& Colour, unsigned Bits, bool Alpha) {
    if (Bits == 15 || Bits == 16) {
        // Any alpha but exactly 0 sets the top bit, so 1 and 255 are stored alike.
        const std::uint32_t Top = Alpha && Colour[3] == 0 ? 0 : 0x8000;
        return Top | Narrow5(Colour[0]) << 10 | Narrow5(Colour[1]) << 5 | Narrow5(Colour[2]);
    }
    const std::uint32_t A = Alpha ? Colour[3] : 0xFF;
    // For 24 bits the top byte is lost later, when AppendValue writes just the three low bytes.
    return A << 24 | std::uint32_t{Colour[0]} << 16 | std::uint32_t{Colour[1]} << 8 | Colour[2];
}

TRgba PixelColour(const TTgaKind& Kind, std::span<const TRgba> Map, std::uint32_t Value) {
    if (Kind.Grey()) {
        const std::uint8_t Grey = Low8(Value);
        return {Grey, Grey, Grey, Kind.HasAlpha() ? Low8(Value >> 8) : std::uint8_t{0xFF}};
    }
    if (Kind.Mapped()) {
        // Map starts at index MapFirst, not 0: with MapFirst 16, the value 18 is Map[2]. The
        // caller must pass an index the map holds.
        return Map[Value - Kind.MapFirst];
    }
    return TrueColour(Value, Kind.Bits, Kind.HasAlpha());
}

std::uint32_t SpareBits(const TTgaKind& Kind) {
    if (Kind.Mapped() || Kind.HasAlpha()) {
        return 0;
    }
    if (Kind.Grey()) {
        return Kind.Bits == 16 ? 0xFF00 : 0;
    }
    return Kind.Bits == 32 ? 0xFF000000 : Kind.Bits == 24 ? 0 : 0x8000;
}

void CheckKind(const TTgaKind& Kind) {
    if (!IsOneOf(Kind.ImageType, {1, 2, 3, 9, 10, 11})) {
        Refuse(FormatText(Tr("the TGA image type {0} is unknown"), {IntToStr(Kind.ImageType)}));
    }
    const bool Indexed = Kind.Mapped() || Kind.Grey();
    if (!(Indexed ? IsOneOf(Kind.Bits, {8, 16}) : IsOneOf(Kind.Bits, {15, 16, 24, 32}))) {
        Refuse(FormatText(Tr("a TGA image of type {0} cannot have {1} bits a pixel"),
                          {IntToStr(Kind.ImageType), IntToStr(Kind.Bits)}));
    }
    // Checked for unmapped images too, as they may carry a map whose size in bytes depends on it.
    if (Kind.MapBits != 0 && !IsOneOf(Kind.MapBits, {15, 16, 24, 32})) {
        Refuse(FormatText(Tr("a TGA colour map cannot have {0} bits an entry"),
                          {IntToStr(Kind.MapBits)}));
    }
    if (Kind.Mapped() && (Kind.MapBits == 0 || Kind.MapLength == 0)) {
        Refuse(Tr("the colour-mapped image has no colour map"));
    }
    if ((Kind.Descriptor & 0xC0) != 0) {
        Refuse(Tr("the image's rows are interleaved, which this reader cannot read"));
    }
}

void CheckSize(std::uint16_t Width, std::uint16_t Height) {
    if (Width == 0 || Height == 0) {
        Refuse(FormatText(Tr("the image has no pixels: it is {0} x {1}"),
                          {IntToStr(Width), IntToStr(Height)}));
    }
    // Widened before multiplying, because 65535 x 65535 does not fit a signed 32-bit int.
    if (std::int64_t{Width} * Height > kMaxTgaPixels) {
        Refuse(FormatText(Tr("the image is {0} x {1} pixels, more than the {2} that can be read"),
                          {IntToStr(Width), IntToStr(Height), IntToStr(kMaxTgaPixels)}));
    }
}

std::vector<TRgba> DecodeMap(const TTgaKind& Kind, std::span<const std::byte> Map) {
    std::vector<TRgba> Colours;
    if (Kind.MapBits == 0) {
        return Colours;
    }
    const std::size_t Size = BytesOf(Kind.MapBits);
    // A map carried by an image that does not use it decodes as opaque.
    const bool Alpha = Kind.Mapped() && Kind.HasAlpha();
    // A last piece shorter than an entry is left out: 7 bytes of 3-byte entries give two colours.
    for (std::size_t At = 0; At + Size <= Map.size(); At += Size) {
        Colours.push_back(TrueColour(ReadValue(Map, At, Size), Kind.MapBits, Alpha));
    }
    return Colours;
}

} // namespace quorvin::tga
