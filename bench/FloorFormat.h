#pragma once

// What both floors (bench/FloorRun.cpp, and bench/win32/FloorUnpack.cpp on Windows) read of an
// archive and how they name its files, the unpacker's way, with nothing of the unpacker's code.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quorvin::bench {

inline std::int32_t DecodeLE32(const unsigned char* Bytes) {
    return static_cast<std::int32_t>(std::uint32_t{Bytes[0]} | std::uint32_t{Bytes[1]} << 8 |
                                     std::uint32_t{Bytes[2]} << 16 | std::uint32_t{Bytes[3]} << 24);
}

// Writes the entry's name, "<Index with Digits digits><extension>", into Name.
inline int FormatName(char* Name, std::size_t Room, std::int32_t Index, int Digits,
                      std::int32_t Code) {
    if (Code == 0x20) {
        return std::snprintf(Name, Room, "%0*d.wav", Digits, Index);
    }
    if (Code == 0x21) {
        return std::snprintf(Name, Room, "%0*d.mp3", Digits, Index);
    }
    return std::snprintf(Name, Room, "%0*d.%02X", Digits, Index, static_cast<unsigned>(Code));
}

} // namespace quorvin::bench
