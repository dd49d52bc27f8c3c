#pragma once

// The run-length packets of many would-be TGA images in one entry, walked together in one pass.
//
// A run-length image's data is a chain of packets: a head byte, then one pixel (a run) or Count
// pixels (raw). Whether a header found at some offset starts a whole image depends on where its
// chain of packets goes: it must hold exactly the header's number of pixels and end where the image
// must end. Walking each header's chain on its own costs the entry's length for every header, and
// an entry made of false starts holds thousands of them. But where a packet leads depends
// only on its position and the pixel size, so two chains of one pixel size that meet at a position
// go on together from there. The sweep walks each such position once.

#include "archive/TEntryReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvin {

struct TRunLengthImage {
    std::int64_t At = 0;         // where its header starts in the entry
    std::int64_t DataStart = 0;  // where its first packet is, in the entry
    std::int64_t Pixels = 0;     // at least 1
    std::int64_t PixelBytes = 0; // 1 to 4
    // Besides the entry's end, where else its data may end (the areas of a TGA 2.0 footer), or -1.
    std::int64_t OtherEnd = -1;
};

// The least At of the images whose packets, from DataStart on, hold exactly Pixels pixels and end
// at the entry's end or at their OtherEnd; nullopt when none does. An image whose packets reach the
// entry's end first, or whose last packet runs past its last pixel, does not.
std::optional<std::int64_t> FirstWholeRunLengthImage(TEntryReader& Entry,
                                                     std::vector<TRunLengthImage> Images);

} // namespace quorvin
