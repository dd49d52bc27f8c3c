#pragma once

// The PAK archives of the game's sounds, textures and models. All integers are little-endian;
// offsets count from the start of the file.
//
//   offset  size  field
//   0       3     signature: "SND", "TEX" or "MDL", case included
//   3       1     (not read)
//   4       4     entry count, signed
//   8       248   (not read)
//   256     12*n  entry table: n records back to back, record i at 256 + 12*i
//
// An entry record:
//
//   0       4     type code: 0x20 a WAV sound, 0x21 an MP3 sound, anything else as it stands
//   4       4     data offset, signed
//   8       4     data size, signed
//
// A record is live when all three fields are non-zero; any zero field makes it empty. Entry data
// is opaque and may lie anywhere in the file, in any order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvin {

inline constexpr std::int64_t kCountOffset = 4;
inline constexpr std::int64_t kTableOffset = 256;
inline constexpr std::int64_t kRecordSize = 12;

// Searched in this order, which is also that of TArchiveKind (ArchiveHeader.h). Which one matched
// makes no difference to a plain run; cutting the game's headers off goes by it.
inline constexpr std::array<std::string_view, 3> kSignatures = {"SND", "TEX", "MDL"};

inline constexpr std::int32_t kWavCode = 0x20;
inline constexpr std::int32_t kMp3Code = 0x21;

// Four bytes as a little-endian signed number.
constexpr std::int32_t ReadLE32(std::span<const std::byte, 4> Bytes) {
    const std::uint32_t Value = std::to_integer<std::uint32_t>(Bytes[0]) |
                                std::to_integer<std::uint32_t>(Bytes[1]) << 8 |
                                std::to_integer<std::uint32_t>(Bytes[2]) << 16 |
                                std::to_integer<std::uint32_t>(Bytes[3]) << 24;
    return static_cast<std::int32_t>(Value);
}

struct TEntryRecord {
    std::int32_t Code = 0;
    std::int32_t Offset = 0;
    std::int32_t Size = 0;

    static constexpr TEntryRecord Decode(std::span<const std::byte, kRecordSize> Bytes) {
        return {ReadLE32(Bytes.subspan<0, 4>()), ReadLE32(Bytes.subspan<4, 4>()),
                ReadLE32(Bytes.subspan<8, 4>())};
    }

    constexpr bool IsLive() const { return Code != 0 && Offset != 0 && Size != 0; }
};

} // namespace quorvin
