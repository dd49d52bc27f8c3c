#pragma once

// The chunks of a 3D Studio file (ModelPayload.h draws one) and the fields inside them, read with
// every length checked: a chunk must lie inside its parent, and a field, a count's items or a
// text inside its chunk, or the reader throws TModelError. Numbers are little-endian; a text ends
// with a zero byte.

#include "archive/Model3ds.h"
#include "runtime/StopCheck.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvin {

inline constexpr std::size_t kChunkHead = 6;

struct TChunk {
    std::uint32_t FId = 0;
    // What follows the chunk's head, up to the length it gives.
    std::span<const std::byte> FBody;
};

// The chunks one after another in a parent's body (or in what is left of it after its fields),
// with the stop check called before each: a model of many chunks can be stopped between any two.
class TChunkWalk {
public:
    // Stop is kept by reference: it must outlive the walk.
    TChunkWalk(std::span<const std::byte> Body, const TStopCheck& Stop)
        : FRest(Body), FStop(Stop) {}
    TChunkWalk(std::span<const std::byte> Body, TStopCheck&& Stop) = delete;

    // The next chunk; none at the body's end. TModelError for one whose length is below its head's
    // or runs past the body, and for a few bytes at the end that are too short for a head.
    std::optional<TChunk> Next();

private:
    std::span<const std::byte> FRest;
    const TStopCheck& FStop;
};

// The fields of a chunk's body, from its start.
class TFieldReader {
public:
    explicit TFieldReader(std::span<const std::byte> Body) : FRest(Body) {}

    std::uint8_t ReadByte();
    std::uint16_t ReadLE16();
    std::uint32_t ReadLE32();
    // A finite float; TModelError for an infinity or a NaN, which no model holds and no glTF file
    // may.
    float ReadFloat();
    // The bytes up to the next zero byte, which is passed over; made UTF-8 (TextToUtf8).
    std::string ReadText();
    // Checks that Count items of Size bytes each follow, before they are stored anywhere.
    void ExpectItems(std::size_t Count, std::size_t Size) const;

    // What follows the fields read.
    std::span<const std::byte> Rest() const { return FRest; }

private:
    std::span<const std::byte> Take(std::size_t Count);

    std::span<const std::byte> FRest;
};

// An 8-bit text of the game's code page as UTF-8: as it is where it is valid UTF-8 already, every
// byte read as Latin-1 otherwise.
std::string TextToUtf8(std::span<const std::byte> Bytes);

} // namespace quorvin
