#pragma once

// A TGA image inside a texture entry, behind the game's header.
//
//   offset  size  field (little-endian)
//   0       1     image id length
//   1       1     colour map type: 0 none, 1 present
//   2       1     image type: 1 colour-mapped, 2 true colour, 3 grey; 9, 10, 11 the same,
//                 run-length encoded
//   3       2     colour map: first index
//   5       2     colour map: length
//   7       1     colour map: bits per entry (15, 16, 24, 32)
//   8       4     x and y origin
//   12      2     width
//   14      2     height
//   16      1     bits per pixel
//   17      1     image descriptor: alpha bits, row order; bits 6-7 (interleaving) zero
//   18      ...   image id, colour map, image data
//
// A TGA 2.0 file ends in a 26-byte footer: extension area offset, developer area offset (4 bytes
// each, 0 for none, counted from the file's start), "TRUEVISION-XFILE.\0". Those areas lie between
// the image data and the footer.

#include "archive/TEntryReader.h"

#include <cstdint>
#include <optional>

namespace quorvin {

// The first offset in the entry at which a valid TGA header starts whose image data, uncompressed
// or run-length decoded, ends exactly at the entry's end, or where the areas of a TGA 2.0 footer
// that ends the entry begin. Reads the entry's first bytes and its last 26, and the packet heads
// of a run-length encoded image.
std::optional<std::int64_t> FindTgaPayload(TEntryReader& Entry);

} // namespace quorvin
