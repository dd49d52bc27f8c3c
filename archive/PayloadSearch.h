#pragma once

// The search for a file format's payload behind a header of unknown length: every offset near the
// entry's start is tried in turn, the first that a format's test accepts wins. Only the entry's
// first bytes are read here, a block at a time; a test reads whatever else it needs itself.

#include "archive/TEntryReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvin {

// How far into an entry a payload may start: the game's headers are a few hundred bytes long.
inline constexpr std::int64_t kPayloadSearchLimit = 64 * 1024;

// Little-endian numbers at an offset of a span that holds them.
inline std::uint32_t ReadLE16At(std::span<const std::byte> Bytes, std::size_t At) {
    return std::to_integer<std::uint32_t>(Bytes[At]) | std::to_integer<std::uint32_t>(Bytes[At + 1])
                                                           << 8;
}
inline std::uint32_t ReadLE32At(std::span<const std::byte> Bytes, std::size_t At) {
    return ReadLE16At(Bytes, At) | ReadLE16At(Bytes, At + 2) << 16;
}

// The first offset At below the search limit for which Test(At, Bytes) is true. Bytes holds the
// entry's bytes from At on: Need of them, or fewer where the entry ends first.
template <typename TTest>
std::optional<std::int64_t> FindFirstOffset(TEntryReader& Entry, std::size_t Need, TTest Test) {
    constexpr std::int64_t kBlock = 4096;
    const std::int64_t End = std::min(Entry.Size(), kPayloadSearchLimit);
    std::vector<std::byte> Block(static_cast<std::size_t>(kBlock) + Need);
    for (std::int64_t Base = 0; Base < End; Base += kBlock) {
        const auto Got = static_cast<std::size_t>(Entry.ReadAt(Base, Block));
        const std::int64_t Stop = std::min(End - Base, kBlock);
        for (std::int64_t At = 0; At < Stop && static_cast<std::size_t>(At) < Got; ++At) {
            const auto From = static_cast<std::size_t>(At);
            if (Test(Base + At,
                     std::span<const std::byte>(Block).subspan(From, std::min(Need, Got - From)))) {
                return Base + At;
            }
        }
    }
    return std::nullopt;
}

} // namespace quorvin
