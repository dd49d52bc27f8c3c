#include "archive/TgaColours.h"
#include "archive/TgaImage.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvin {

using namespace tga;

namespace {

void AppendLE16(std::vector<std::byte>& Out, std::uint32_t Value) {
    AppendValue(Out, Value, 2);
}

// The stored value of each pixel in file order; TTgaError where the kind cannot hold them.
std::vector<std::uint32_t> StoredValues(const TTgaImage& Like, std::size_t Width,
                                        std::size_t Height, std::span<const std::uint8_t> Rgba) {
    const TTgaKind& Kind = Like.Kind;
    const std::size_t Total = Width * Height;
    const auto Colour = [&](std::size_t Pixel) {
        return TRgba{Rgba[4 * Pixel], Rgba[4 * Pixel + 1], Rgba[4 * Pixel + 2],
                     Rgba[4 * Pixel + 3]};
    };
    for (std::size_t i = 0; i < Total; ++i) {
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
    std::unordered_map<std::uint32_t, std::uint32_t> Indices;
    if (Kind.Mapped()) {
        const std::vector<TRgba> Map = DecodeMap(Kind, Like.Map);
        const std::uint32_t Last = Kind.Bits == 8 ? 0xFF : 0xFFFF;
        for (std::uint32_t i = 0; i < Map.size() && Kind.MapFirst + i <= Last; ++i) {
            Indices.emplace(Pack(Map[i]), Kind.MapFirst + i);
        }
    }
    std::unordered_set<std::uint32_t> Missing;
    std::vector<std::uint32_t> Values(Total);
    const TPixelOrder Order(Kind, Width, Height);
    for (std::size_t i = 0; i < Total; ++i) {
        const TRgba C = Colour(Order(i));
        if (Kind.Mapped()) {
            const auto Found = Indices.find(Pack(C));
            if (Found == Indices.end()) {
                Missing.insert(Pack(C));
            } else {
                Values[i] = Found->second;
            }
        } else if (Kind.Grey()) {
            Values[i] = C[0] | (Kind.HasAlpha() ? C[3] : 0xFFu) << 8;
        } else {
            Values[i] = TrueColourValue(C, Kind.Bits, Kind.HasAlpha());
        }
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
    const std::vector<std::uint32_t> Values = StoredValues(Like, Width, Height, Rgba);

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
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    if (!Kind.RunLength()) {
        Out.reserve(Out.size() + Total * PixelSize);
        for (const std::uint32_t Value : Values) {
            AppendValue(Out, Value, PixelSize);
        }
        return Out;
    }
    for (std::size_t Row = 0; Row < Height; ++Row) {
        AppendPackets(Out, std::span(Values).subspan(Row * Width, Width), PixelSize);
    }
    return Out;
}

} // namespace quorvin
