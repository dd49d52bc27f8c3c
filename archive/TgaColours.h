#pragma once

// What reading and writing TGA images share: the header's size, the values of pixels and map
// entries as they are stored, the kinds this reader takes, and the order of the pixels in the
// image data, and the pixels as an image's data stores them. For TgaImage.cpp and TgaEncode.cpp
// only.

#include "archive/TgaImage.h"
#include "runtime/StopCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvin::tga {

inline constexpr std::size_t kHeaderSize = 18;

// A TGA 2.0 footer (TgaPayload.h): the offsets of the extension and developer areas, 4 bytes each,
// then this signature and its terminating zero.
inline constexpr std::size_t kFooterSize = 26;
inline constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";

using TRgba = std::array<std::uint8_t, 4>;

[[noreturn]] inline void Refuse(const std::string& Text) {
    throw TTgaError(Text);
}

// The bytes a pixel or a map entry of Bits takes.
inline std::size_t BytesOf(unsigned Bits) {
    return (Bits + 7) / 8;
}

inline std::uint8_t Low8(std::uint32_t Value) {
    return static_cast<std::uint8_t>(Value & 0xFF);
}

// The colour as one value, a key for finding it in a colour map.
std::uint32_t Pack(const TRgba& Colour);

// The value of Count bytes at At, little-endian.
std::uint32_t ReadValue(std::span<const std::byte> Bytes, std::size_t At, std::size_t Count);
void AppendValue(std::vector<std::byte>& Out, std::uint32_t Value, std::size_t Count);

// Whether the alpha of the kind is a single bit.
bool OneBitAlpha(const TTgaKind& Kind);

// The colour of a true-colour pixel or map entry of Bits stored as Value.
TRgba TrueColour(std::uint32_t Value, unsigned Bits, bool Alpha);

// The value a true-colour pixel or map entry of Bits stores for Colour. Spare bits, those of no
// declared alpha, are written as opaque alpha would be: readers that take them for alpha
// nonetheless see the image as this reader does.
std::uint32_t TrueColourValue(const TRgba& Colour, unsigned Bits, bool Alpha);

// The colour of a pixel of Kind stored as Value. Map holds the colour map's entries as DecodeMap
// gives them; the value of a colour-mapped pixel names one of them.
TRgba PixelColour(const TTgaKind& Kind, std::span<const TRgba> Map, std::uint32_t Value);

// The bits of a pixel's stored value that its colour does not show: the fourth byte of 32-bit
// true colour and the top bit of 15 and 16-bit true colour without alpha, the high byte of 16-bit
// grey without alpha; none in other kinds, nor in a map index.
std::uint32_t SpareBits(const TTgaKind& Kind);

// Throws the reason why this reader cannot take an image of Kind, or of Width x Height.
void CheckKind(const TTgaKind& Kind);
void CheckSize(std::uint16_t Width, std::uint16_t Height);

// The colour map's entries as pixels take them.
std::vector<TRgba> DecodeMap(const TTgaKind& Kind, std::span<const std::byte> Map);

// The image data of a TGA image as it stores it: the value of each pixel in file order, and where
// the data ends, counted from the file's start.
struct TStoredPixels {
    std::vector<std::uint32_t> Values;
    std::size_t DataEnd = 0;
};

// The stored pixels of the TGA file Bytes, whose header is Header; throws what DecodeTga throws
// for it. Stop is checked every few milliseconds. (In TgaImage.cpp, beside DecodeTga.)
TStoredPixels ReadStoredPixels(std::span<const std::byte> Bytes, const TTgaHeader& Header,
                               const TStopCheck& Stop);

// Where in Rgba, counted in pixels, the pixel Index of the image data lies.
class TPixelOrder {
public:
    TPixelOrder(const TTgaKind& Kind, std::size_t Width, std::size_t Height)
        : FWidth(Width), FHeight(Height), FTopDown(Kind.TopDown()),
          FRightToLeft(Kind.RightToLeft()) {}

    std::size_t operator()(std::size_t Index) const {
        const std::size_t Row = Index / FWidth;
        const std::size_t Column = Index % FWidth;
        return (FTopDown ? Row : FHeight - 1 - Row) * FWidth +
               (FRightToLeft ? FWidth - 1 - Column : Column);
    }

private:
    std::size_t FWidth;
    std::size_t FHeight;
    bool FTopDown;
    bool FRightToLeft;
};

} // namespace quorvin::tga
