#pragma once

// Where the payload behind the game's header starts in an entry, worked out by the fuzz target
// from the entry's bytes alone: one offset after the other, each tried in full, as the formats
// describe a whole TGA image and a whole 3D Studio model. Slow on purpose, and written without a
// look at the library's search, so that the two can be held against each other.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvin::fuzz {

// Offsets at and beyond this are never tried.
inline constexpr std::int64_t kSearchLimit = 64 * 1024;

// The first offset at which a TGA image starts whose data ends at the entry's end, or where the
// areas of a TGA 2.0 footer at the entry's end begin.
std::optional<std::int64_t> ExpectTgaStart(std::string_view Entry);

// The first offset at which a 3D Studio main chunk starts that runs to the entry's end and whose
// first sub-chunk is a version or editor chunk lying inside it.
std::optional<std::int64_t> Expect3dsStart(std::string_view Entry);

} // namespace quorvin::fuzz
