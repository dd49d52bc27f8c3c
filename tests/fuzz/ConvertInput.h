#pragma once

// The first byte of an input of the convert fuzz target (FuzzConvert.cpp), which says how the
// rest is taken, and the entries' images that the rest is planned into as a replacement:
//
//   byte 0 % 3             what the rest is: 0 a TGA image, 1 a 3D Studio model, 2 a PNG file
//   bit 0 of byte 0 / 3    whether PlanTexture allows an image of a new size
//   (byte 0 / 3 / 2) % 8   the kind of the entry's image, one of kEntryKinds
//
// The seed writer (MakeConvertSeeds.cpp) makes its first bytes with MakeChoiceByte.

#include "archive/TgaImage.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace quorvin::fuzz {

enum class TConvertInput : std::uint8_t { Tga, Model, Png };

// The size of every entry's image: a replacement of this size is compared with it pixel by pixel.
inline constexpr std::uint16_t kEntryWidth = 6;
inline constexpr std::uint16_t kEntryHeight = 4;

// The kinds of the entries' images, as tests/support/TgaFixtures.h draws them: pixels with alpha
// of 8 bits and of 1, none, 5-bit channels, grey, and colour maps reached by 8 and 16-bit indices.
inline constexpr TTgaKind kEntryKinds[] = {
    {2, 32, 0, 0, 0, 8},         // 32-bit, 8-bit alpha, raw, bottom-up
    {10, 24, 0, 0, 0, 0x20},     // 24-bit, run-length, top-down
    {2, 16, 0, 0, 0, 1},         // 16-bit, 1-bit alpha
    {10, 15, 0, 0, 0, 0x10},     // 15-bit, run-length, right to left
    {3, 8, 0, 0, 0, 0},          // grey 8-bit
    {11, 16, 0, 0, 0, 0x28},     // grey 16-bit, 8-bit alpha, run-length, top-down
    {1, 8, 32, 0, 16, 8},        // 8-bit index, 32-bit map with 8-bit alpha
    {9, 16, 16, 1000, 30, 0x30}, // 16-bit index, 16-bit map from 1000, run-length
};
inline constexpr std::size_t kEntryKindCount = std::size(kEntryKinds);

struct TConvertChoice {
    TConvertInput Input = TConvertInput::Tga;
    bool AllowNewSize = false;
    std::size_t EntryKind = 0; // an index of kEntryKinds
};

inline TConvertChoice ReadChoice(std::uint8_t Byte) {
    const unsigned Rest = Byte / 3u;
    return {static_cast<TConvertInput>(Byte % 3u), (Rest & 1u) != 0, (Rest >> 1) % kEntryKindCount};
}

inline std::uint8_t MakeChoiceByte(const TConvertChoice& Choice) {
    const std::size_t Rest =
        (Choice.EntryKind % kEntryKindCount) << 1 | (Choice.AllowNewSize ? 1 : 0);
    return static_cast<std::uint8_t>(3 * Rest + static_cast<std::size_t>(Choice.Input));
}

} // namespace quorvin::fuzz
