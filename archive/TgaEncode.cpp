#include "archive/TgaColours.h"
#include "archive/TgaImage.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quorvin {

using namespace tga;

namespace {

void AppendLE16(std::vector<std::byte>& Out, std::uint32_t Value) {
    AppendValue(Out, Value, 2);
}

// How many pixels are made between two stop checks: a few milliseconds' work at most.
constexpr std::size_t kPixelsBetweenChecks = 4096;

// The stored value of each pixel in file order; TTgaError where the kind cannot hold them. Old,
// where it is not empty, holds the values the pixels had, in file order, and the result is written
// over it: a pixel of the colour its old value shows keeps that value, one of another colour the
// spare bits of it.
std::vector<std::uint32_t> StoredValues(const TTgaKind& Kind, std::span<const std::byte> MapBytes,
                                        std::size_t Width, std::size_t Height,
                                        std::span<const std::uint8_t> Rgba,
                                        std::vector<std::uint32_t> Old, const TStopCheck& Stop) {
    const std::size_t Total = Width * Height;
    const auto Colour = [&](std::size_t Pixel) {
        return TRgba{Rgba[4 * Pixel], Rgba[4 * Pixel + 1], Rgba[4 * Pixel + 2],
                     Rgba[4 * Pixel + 3]};
    };
    for (std::size_t i = 0; i < Total; ++i) {
        if (i % kPixelsBetweenChecks == 0) {
            CheckStop(Stop);
        }
        const std::uint8_t Alpha = Colour(i)[3];
        if (!Kind.HasAlpha() && Alpha != 255) {
            Refuse(Tr("it has transparent pixels, which a texture without alpha cannot hold"));
        }
        if (OneBitAlpha(Kind) && Alpha != 0 && Alpha != 255) {
            Refuse(Tr("it has partly transparent pixels, which a 1-bit alpha cannot hold"));
        }
        if (Kind.Grey() && (Colour(i)[0] != Colour(i)[1] || Colour(i)[1] != Colour(i)[2])) {
            Refuse(Tr("it has pixels that are not grey, which a grey texture cannot hold"));
        }
    }
    // The first entry of each colour of the map that an index of the kind reaches.
    const std::vector<TRgba> Map = DecodeMap(Kind, MapBytes);
    std::unordered_map<std::uint32_t, std::uint32_t> Indices;
    if (Kind.Mapped()) {
        const std::uint32_t Last = Kind.Bits == 8 ? 0xFF : 0xFFFF;
        for (std::uint32_t i = 0; i < Map.size() && Kind.MapFirst + i <= Last; ++i) {
            Indices.emplace(Pack(Map[i]), Kind.MapFirst + i);
        }
    }
    const bool Kept = !Old.empty();
    const std::uint32_t Spare = SpareBits(Kind);
    std::unordered_set<std::uint32_t> Missing;
    std::vector<std::uint32_t> Values = std::move(Old);
    Values.resize(Total);
    const TPixelOrder Order(Kind, Width, Height);
    for (std::size_t i = 0; i < Total; ++i) {
        if (i % kPixelsBetweenChecks == 0) {
            CheckStop(Stop);
        }
        const TRgba C = Colour(Order(i));
        if (Kept && PixelColour(Kind, Map, Values[i]) == C) {
            continue;
        }
        std::uint32_t Value = 0;
        if (Kind.Mapped()) {
            const auto Found = Indices.find(Pack(C));
            if (Found == Indices.end()) {
                Missing.insert(Pack(C));
            } else {
                Value = Found->second;
            }
        } else if (Kind.Grey()) {
            Value = C[0] | (Kind.HasAlpha() ? C[3] : 0xFFu) << 8;
        } else {
            Value = TrueColourValue(C, Kind.Bits, Kind.HasAlpha());
        }
        Values[i] = Kept ? (Value & ~Spare) | (Values[i] & Spare) : Value;
    }
    if (!Missing.empty()) {
        const auto Count = static_cast<std::int64_t>(Missing.size());
        Refuse(
            FormatText(TrN("it has {0} colour that the texture's colour map does not hold",
                           "it has {0} colours that the texture's colour map does not hold", Count),
                       {IntToStr(Count)}));
    }
    return Values;
}

// The run-length packets of one row of stored values: a run of two or more equal values becomes
// a run packet, others are gathered in raw packets; neither holds more than 128 pixels.
void AppendPackets(std::vector<std::byte>& Out, std::span<const std::uint32_t> Row,
                   std::size_t PixelSize) {
    const auto RunAt = [&](std::size_t At) {
        std::size_t Run = 1;
        while (At + Run < Row.size() && Run < 128 && Row[At + Run] == Row[At]) {
            ++Run;
        }
        return Run;
    };
    std::size_t At = 0;
    while (At < Row.size()) {
        const std::size_t Run = RunAt(At);
        if (Run >= 2) {
            Out.push_back(static_cast<std::byte>(0x80 | (Run - 1)));
            AppendValue(Out, Row[At], PixelSize);
            At += Run;
            continue;
        }
        std::size_t Raw = 1;
        while (At + Raw < Row.size() && Raw < 128 && RunAt(At + Raw) < 2) {
            ++Raw;
        }
        Out.push_back(static_cast<std::byte>(Raw - 1));
        for (std::size_t i = 0; i < Raw; ++i) {
            AppendValue(Out, Row[At + i], PixelSize);
        }
        At += Raw;
    }
}

// The image data of Values, the stored pixels of an image of Kind in file order.
void AppendData(std::vector<std::byte>& Out, const TTgaKind& Kind, std::size_t Width,
                std::span<const std::uint32_t> Values, const TStopCheck& Stop) {
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    if (!Kind.RunLength()) {
        Out.reserve(Out.size() + Values.size() * PixelSize);
        for (const std::uint32_t Value : Values) {
            AppendValue(Out, Value, PixelSize);
        }
        return;
    }
    for (std::size_t Row = 0; Row * Width < Values.size(); ++Row) {
        // Once in each stretch of kPixelsBetweenChecks pixels, at the row that starts in it.
        if (Row * Width % kPixelsBetweenChecks < Width) {
            CheckStop(Stop);
        }
        AppendPackets(Out, Values.subspan(Row * Width, Width), PixelSize);
    }
}

// Appends the bytes that followed Original's image data, which ended at DataEnd and ends at Out's
// end now. Where they end in a TGA 2.0 footer, its offsets of areas that lay between the data and
// the footer move as far as the data's end did; others (0 for none) are kept.
void AppendTail(std::vector<std::byte>& Out, std::span<const std::byte> Original,
                std::size_t DataEnd) {
    const std::size_t NewEnd = Out.size();
    Out.insert(Out.end(), Original.begin() + static_cast<std::ptrdiff_t>(DataEnd), Original.end());
    if (Original.size() - DataEnd < kFooterSize ||
        std::memcmp(Original.data() + Original.size() - kFooterSize + 8, kFooterSignature,
                    sizeof kFooterSignature) != 0) {
        return;
    }
    const std::size_t OldFooter = Original.size() - kFooterSize;
    const std::size_t Footer = Out.size() - kFooterSize;
    for (const std::size_t Field : {Footer, Footer + 4}) {
        const std::uint32_t Offset = ReadValue(Out, Field, 4);
        if (Offset < DataEnd || Offset > OldFooter) {
            continue;
        }
        const std::uint64_t Moved = std::uint64_t{Offset} - DataEnd + NewEnd;
        if (Moved > 0xFFFFFFFF) {
            throw std::length_error("a TGA image's footer cannot reach its areas");
        }
        std::vector<std::byte> Bytes;
        AppendValue(Bytes, static_cast<std::uint32_t>(Moved), 4);
        std::copy(Bytes.begin(), Bytes.end(), Out.begin() + static_cast<std::ptrdiff_t>(Field));
    }
}

} // namespace

std::vector<std::byte> EncodeTga(const TTgaImage& Like, std::uint16_t Width, std::uint16_t Height,
                                 std::span<const std::uint8_t> Rgba) {
    const TTgaKind& Kind = Like.Kind;
    CheckKind(Kind);
    CheckSize(Width, Height);
    const std::size_t Total = std::size_t{Width} * Height;
    const std::size_t MapSize = Kind.MapBits == 0 ? 0 : Kind.MapLength * BytesOf(Kind.MapBits);
    if (Rgba.size() != 4 * Total || Like.Map.size() != MapSize || Like.Id.size() > 255) {
        throw std::invalid_argument("EncodeTga: the pixels, map or id do not fit the image");
    }
    const std::vector<std::uint32_t> Values =
        StoredValues(Kind, Like.Map, Width, Height, Rgba, {}, {});

    std::vector<std::byte> Out;
    Out.push_back(static_cast<std::byte>(Like.Id.size()));
    Out.push_back(static_cast<std::byte>(Kind.MapBits == 0 ? 0 : 1));
    Out.push_back(static_cast<std::byte>(Kind.ImageType));
    AppendLE16(Out, Kind.MapBits == 0 ? 0 : Kind.MapFirst);
    AppendLE16(Out, Kind.MapBits == 0 ? 0 : Kind.MapLength);
    Out.push_back(static_cast<std::byte>(Kind.MapBits));
    for (const std::uint32_t Field : {Like.XOrigin, Like.YOrigin, Width, Height}) {
        AppendLE16(Out, Field);
    }
    Out.push_back(static_cast<std::byte>(Kind.Bits));
    Out.push_back(static_cast<std::byte>(Kind.Descriptor));
    Out.insert(Out.end(), Like.Id.begin(), Like.Id.end());
    Out.insert(Out.end(), Like.Map.begin(), Like.Map.end());
    AppendData(Out, Kind, Width, Values, {});
    return Out;
}

std::vector<std::byte> RewriteTga(std::span<const std::byte> Original, std::uint16_t Width,
                                  std::uint16_t Height, std::span<const std::uint8_t> Rgba,
                                  const TStopCheck& Stop) {
    const TTgaHeader Header = ReadTgaHeader(Original, Original.size());
    CheckSize(Width, Height);
    if (Rgba.size() != 4 * std::size_t{Width} * Height) {
        throw std::invalid_argument("RewriteTga: the pixels do not fit the image");
    }
    TStoredPixels Old = ReadStoredPixels(Original, Header, Stop);
    if (Width != Header.Width || Height != Header.Height) {
        // No pixel stands where it stood: none keeps anything.
        Old.Values = {};
    }
    const std::span<const std::byte> Map =
        Original.subspan(Header.IdEnd, Header.MapEnd - Header.IdEnd);
    const std::vector<std::uint32_t> Values =
        StoredValues(Header.Kind, Map, Width, Height, Rgba, std::move(Old.Values), Stop);

    std::vector<std::byte> Out(Original.begin(),
                               Original.begin() + static_cast<std::ptrdiff_t>(Header.MapEnd));
    const auto SetLE16 = [&](std::size_t At, std::uint32_t Value) {
        Out[At] = static_cast<std::byte>(Low8(Value));
        Out[At + 1] = static_cast<std::byte>(Low8(Value >> 8));
    };
    SetLE16(12, Width);
    SetLE16(14, Height);
    AppendData(Out, Header.Kind, Width, Values, Stop);
    AppendTail(Out, Original, Old.DataEnd);
    return Out;
}

} // namespace quorvin
