#pragma once

// The walk over a TGA image's data that reading its pixels (TgaImage.cpp) and checking that they
// can be read (TgaCheck.cpp) share: the data comes from memory or from an entry, but is walked the
// same way and refused for the same reasons. For those two files only.

#include "archive/TgaColours.h"
#include "runtime/StopCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorvin::tga {

// How many stored values are walked between two stop checks: a few milliseconds' work.
inline constexpr std::size_t kValuesBetweenChecks = std::size_t{1} << 16;

[[noreturn]] void ThrowDataCut(std::size_t Done, std::size_t Total);
[[noreturn]] void ThrowPacketPastEnd(std::size_t Count, std::size_t Left);
[[noreturn]] void ThrowPastMap(const TTgaKind& Kind, std::uint32_t Value);

// Whether a stored value names an entry of the colour map of Kind; every value of an image
// without a map does.
inline bool WithinMap(const TTgaKind& Kind, std::uint32_t Value) {
    return !Kind.Mapped() || (Value >= Kind.MapFirst && Value - Kind.MapFirst < Kind.MapLength);
}

// Calls Take(At, Count) for the stored pixels of the image data in file order: the value at At
// stands for the next Count pixels. Data has Size() and Byte(At). Throws where the data cannot
// hold Total pixels, after the calls for the pixels it holds.
template <class TData, class TTake>
void WalkPixels(TData& Data, bool RunLength, std::size_t PixelSize, std::size_t Total,
                const TStopCheck& Stop, TTake&& Take) {
    if (!RunLength) {
        if (Data.Size() / PixelSize < Total) {
            ThrowDataCut(Data.Size() / PixelSize, Total);
        }
        for (std::size_t i = 0; i < Total; ++i) {
            if (i % kValuesBetweenChecks == 0) {
                CheckStop(Stop);
            }
            Take(i * PixelSize, 1);
        }
        return;
    }
    std::size_t At = 0;
    std::size_t Done = 0;
    std::size_t Values = 0;
    while (Done < Total) {
        if (At >= Data.Size()) {
            ThrowDataCut(Done, Total);
        }
        const unsigned Head = Data.Byte(At++);
        const std::size_t Count = (Head & 0x7F) + 1;
        if (Count > Total - Done) {
            ThrowPacketPastEnd(Count, Total - Done);
        }
        const bool Run = (Head & 0x80) != 0;
        for (std::size_t i = 0; i < (Run ? 1 : Count); ++i) {
            if (Values++ % kValuesBetweenChecks == 0) {
                CheckStop(Stop);
            }
            if (Data.Size() - At < PixelSize) {
                ThrowDataCut(Done, Total);
            }
            Take(At, Run ? Count : 1);
            At += PixelSize;
            Done += Run ? Count : 1;
        }
    }
}

// Walks the data of an image of Kind, Total pixels, without keeping any: throws what reading its
// pixels would, the data's faults before a map index past the map. Only the values of a
// colour-mapped image, and the packet heads of a run-length one, are read.
template <class TData>
void CheckPixels(TData& Data, const TTgaKind& Kind, std::size_t Total, const TStopCheck& Stop) {
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    if (!Kind.RunLength() && !Kind.Mapped()) {
        if (Data.Size() / PixelSize < Total) {
            ThrowDataCut(Data.Size() / PixelSize, Total);
        }
        return;
    }
    std::optional<std::uint32_t> PastMap;
    WalkPixels(Data, Kind.RunLength(), PixelSize, Total, Stop, [&](std::size_t At, std::size_t) {
        if (!Kind.Mapped() || PastMap) {
            return;
        }
        if (const std::uint32_t Value = Data.Value(At, PixelSize); !WithinMap(Kind, Value)) {
            PastMap = Value;
        }
    });
    if (PastMap) {
        ThrowPastMap(Kind, *PastMap);
    }
}

} // namespace quorvin::tga
