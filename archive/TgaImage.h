#pragma once

// The pixels of a TGA image, read and written in every kind a game of its time holds: true
// colour of 15, 16, 24 and 32 bits, grey of 8 (and 16, grey with alpha), colour-mapped with a map
// of 15, 16, 24 or 32-bit entries; each raw or run-length encoded, rows bottom-up or top-down,
// left to right or right to left. The layout of the header is drawn in TgaPayload.h.
//
// Alpha is what the header's attribute bits (descriptor bits 0-3) declare: a 32-bit pixel or map
// entry has alpha when they say 8, a 16-bit one when they say 1 (a 16-bit grey one, grey and alpha
// of 8 bits each, when they say 8); otherwise the image is opaque and its spare bits are not read.
// An image written anew has its spare bits set, as opaque alpha would be; one rewritten over its
// old self keeps those its pixels had, which other readers may take for alpha or a mask. Channels
// of 5 bits are widened to 8 as v * 255 / 31, rounded, and narrowed back the other way, so that a
// round trip gives the same bits.

#include "runtime/PngCodec.h"
#include "runtime/StopCheck.h"
#include "runtime/TError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvin {

// Everything of a TGA header that says how its pixels are stored.
struct TTgaKind {
    std::uint8_t ImageType = 2; // 1, 2, 3 raw; 9, 10, 11 run-length
    std::uint8_t Bits = 32;     // per pixel: 8, 15, 16, 24, 32
    std::uint8_t MapBits = 0;   // per map entry: 0 (no map), 15, 16, 24, 32
    std::uint16_t MapFirst = 0; // the index of the map's first entry
    std::uint16_t MapLength = 0;
    std::uint8_t Descriptor = 0; // attribute bits, bit 4 right to left, bit 5 top-down

    bool RunLength() const { return ImageType >= 9; }
    bool Mapped() const { return ImageType == 1 || ImageType == 9; }
    bool Grey() const { return ImageType == 3 || ImageType == 11; }
    std::uint8_t AttributeBits() const { return Descriptor & 0x0F; }
    bool RightToLeft() const { return (Descriptor & 0x10) != 0; }
    bool TopDown() const { return (Descriptor & 0x20) != 0; }
    // Whether the pixels (or map entries) carry alpha, by the attribute bits.
    bool HasAlpha() const;

    friend bool operator==(const TTgaKind&, const TTgaKind&) = default;
};

struct TTgaImage {
    TTgaKind Kind;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    // The header's fields that say nothing of the pixels, kept for an image written in this kind:
    // the image id and the origin on the screen.
    std::vector<std::byte> Id;
    std::uint16_t XOrigin = 0;
    std::uint16_t YOrigin = 0;
    // The colour map as stored, MapLength entries; empty without a map.
    std::vector<std::byte> Map;
    // Width x Height, top row first, left to right, RGBA (opaque where the kind has no alpha).
    std::vector<std::uint8_t> Rgba;
};

// The most pixels an image may have to be read: far more than any texture of its time, few enough
// that a hostile header cannot ask for gigabytes.
inline constexpr std::int64_t kMaxTgaPixels = std::int64_t{1} << 26;

// A TGA that cannot be read, or pixels that an image's kind cannot hold; the text says why in the
// user's language ("a colour map index 300 lies past the map's 256 entries").
class TTgaError : public TError {
public:
    using TError::TError;
};

// What the header of a TGA image says, and where its parts lie: all that is known of the image
// before a pixel is read.
struct TTgaHeader {
    TTgaKind Kind;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    std::uint16_t XOrigin = 0;
    std::uint16_t YOrigin = 0;
    std::size_t IdEnd = 0;  // where the image id ends and the colour map starts
    std::size_t MapEnd = 0; // where the colour map ends and the image data starts
};

// The header of the TGA file of Size bytes whose first bytes are Start: Start holds at least the
// header, the image id and the colour map, or the whole file where it ends first. TTgaError for a
// kind this reader does not know, an image past kMaxTgaPixels, a file that ends within its header,
// image id or colour map.
TTgaHeader ReadTgaHeader(std::span<const std::byte> Start, std::uint64_t Size);

// The most bytes a TGA header, image id and colour map take together.
inline constexpr std::size_t kMaxTgaHeaderBytes = 18 + 255 + 65535 * 4;

// Reads the TGA image whose header starts Bytes: the bytes after its image data (a TGA 2.0
// footer, its areas) are not read. TTgaError for what ReadTgaHeader refuses, image data that ends
// before its last pixel, a map index past the map; nothing is taken for the pixels before the data
// is known to hold them. Stop is checked every few milliseconds.
TTgaImage DecodeTga(std::span<const std::byte> Bytes, const TStopCheck& Stop = {});

// A TGA file of Like's kind and header fields (id, origin, colour map) holding Rgba, an image of
// Width x Height, top row first. Channels of fewer than 8 bits are rounded to the kind's.
// TTgaError, naming what would be lost, where the kind cannot hold the pixels: alpha other than
// opaque in a kind without alpha (or other than 0 and 255 in one with an alpha bit), colour in a
// grey image, a colour that the colour map does not hold.
std::vector<std::byte> EncodeTga(const TTgaImage& Like, std::uint16_t Width, std::uint16_t Height,
                                 std::span<const std::uint8_t> Rgba);

// Original, a TGA file that DecodeTga reads, made to hold Rgba, an image of Width x Height, top
// row first. All but the image data is kept as it was: the header (with the new size), the image
// id, the colour map, and the bytes after the data (a TGA 2.0 footer, its areas), the footer's
// offsets of the areas after the data moved where the data's length changes. Of Original's size,
// a pixel of the colour DecodeTga gives for it keeps its stored value; one of another colour is
// written as EncodeTga writes it, but keeps the spare bits of the pixel it replaces. Of another
// size, the pixels are written as EncodeTga writes them. TTgaError for an Original that DecodeTga
// refuses, and where the kind cannot hold the pixels, as EncodeTga says. Stop is checked every
// few milliseconds.
std::vector<std::byte> RewriteTga(std::span<const std::byte> Original, std::uint16_t Width,
                                  std::uint16_t Height, std::span<const std::uint8_t> Rgba,
                                  const TStopCheck& Stop = {});

// The image as a PNG takes it, in the smallest format that holds its pixels as they are: Grey or
// GreyAlpha for a grey image, Indexed for a colour-mapped one whose map has at most 256 entries,
// Rgb or Rgba otherwise, with alpha only where the kind has it. The pixels are narrowed in the
// image's own buffer, which the result takes over: an image given by std::move is never copied.
TPixelImage ToPixelImage(TTgaImage Image);

} // namespace quorvin
