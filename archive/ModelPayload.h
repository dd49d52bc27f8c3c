#pragma once

// A 3D Studio model inside a model entry, behind the game's header. A 3D Studio file is one main
// chunk; every chunk is
//
//   offset  size  field (little-endian)
//   0       2     chunk id: 0x4D4D for the main chunk
//   2       4     length of the chunk, these 6 bytes included
//   6       ...   sub-chunks
//
// and the main chunk's first sub-chunk is the version (0x0002) or the editor data (0x3D3D).

#include "archive/TEntryReader.h"

#include <cstdint>
#include <optional>

namespace quorvin {

// The first offset in the entry at which a main chunk starts whose length runs exactly to the
// entry's end and whose first sub-chunk is a known one lying inside it. Reads the entry's first
// bytes only.
std::optional<std::int64_t> Find3dsPayload(TEntryReader& Entry);

} // namespace quorvin
