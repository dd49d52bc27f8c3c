#include "archive/TgaImage.h"

#include "archive/TgaColours.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace quorvin {

using namespace tga;

namespace {

[[noreturn]] void ThrowDataCut(std::size_t Done, std::size_t Total) {
    Refuse(FormatText(
        TrN("the image data ends after {0} of its {1} pixel",
            "the image data ends after {0} of its {1} pixels", static_cast<std::int64_t>(Total)),
        {IntToStr(static_cast<std::int64_t>(Done)), IntToStr(static_cast<std::int64_t>(Total))}));
}

// Calls Take(At, Count) for the stored pixels of the image data in file order: the value at At
// stands for the next Count pixels. Throws, before any call, where the data cannot hold Total
// pixels.
template <class TTake>
void WalkPixels(std::span<const std::byte> Data, bool RunLength, std::size_t PixelSize,
                std::size_t Total, TTake&& Take) {
    if (!RunLength) {
        if (Data.size() / PixelSize < Total) {
            ThrowDataCut(Data.size() / PixelSize, Total);
        }
        for (std::size_t i = 0; i < Total; ++i) {
            Take(i * PixelSize, 1);
        }
        return;
    }
    std::size_t At = 0;
    std::size_t Done = 0;
    while (Done < Total) {
        if (At >= Data.size()) {
            ThrowDataCut(Done, Total);
        }
        const auto Head = std::to_integer<unsigned>(Data[At++]);
        const std::size_t Count = (Head & 0x7F) + 1;
        if (Count > Total - Done) {
            Refuse(FormatText(TrN("a run-length packet of {0} pixels runs past the end of the "
                                  "image, which has {1} pixel left",
                                  "a run-length packet of {0} pixels runs past the end of the "
                                  "image, which has {1} pixels left",
                                  static_cast<std::int64_t>(Total - Done)),
                              {IntToStr(static_cast<std::int64_t>(Count)),
                               IntToStr(static_cast<std::int64_t>(Total - Done))}));
        }
        const bool Run = (Head & 0x80) != 0;
        for (std::size_t i = 0; i < (Run ? 1 : Count); ++i) {
            if (Data.size() - At < PixelSize) {
                ThrowDataCut(Done, Total);
            }
            Take(At, Run ? Count : 1);
            At += PixelSize;
            Done += Run ? Count : 1;
        }
    }
}

// The colour of each pixel value of an image of Kind.
class TPixelColours {
public:
    TPixelColours(const TTgaKind& Kind, std::vector<TRgba> Map)
        : FKind(Kind), FAlpha(Kind.HasAlpha()), FMap(std::move(Map)) {}

    TRgba operator()(std::uint32_t Value) const {
        if (FKind.Grey()) {
            const std::uint8_t Grey = Low8(Value);
            return {Grey, Grey, Grey, FAlpha ? Low8(Value >> 8) : std::uint8_t{0xFF}};
        }
        if (!FKind.Mapped()) {
            return TrueColour(Value, FKind.Bits, FAlpha);
        }
        if (Value < FKind.MapFirst || Value - FKind.MapFirst >= FMap.size()) {
            ThrowPastMap(Value);
        }
        return FMap[Value - FKind.MapFirst];
    }

private:
    [[noreturn]] void ThrowPastMap(std::uint32_t Value) const {
        const std::int64_t Length = FKind.MapLength;
        if (FKind.MapFirst == 0) {
            Refuse(FormatText(TrN("a colour map index {0} lies past the map's {1} entry",
                                  "a colour map index {0} lies past the map's {1} entries", Length),
                              {IntToStr(Value), IntToStr(Length)}));
        }
        Refuse(FormatText(TrN("a colour map index {0} lies outside the map's {1} entry from "
                              "index {2}",
                              "a colour map index {0} lies outside the map's {1} entries from "
                              "index {2}",
                              Length),
                          {IntToStr(Value), IntToStr(Length), IntToStr(FKind.MapFirst)}));
    }

    TTgaKind FKind;
    bool FAlpha;
    std::vector<TRgba> FMap;
};

} // namespace

bool TTgaKind::HasAlpha() const {
    const unsigned Stored = Mapped() ? MapBits : Bits;
    const unsigned Declared = AttributeBits();
    if (Grey()) {
        return Stored == 16 && Declared == 8;
    }
    return (Stored == 32 && Declared == 8) || (Stored == 16 && Declared == 1);
}

TTgaImage DecodeTga(std::span<const std::byte> Bytes) {
    if (Bytes.size() < kHeaderSize) {
        Refuse(FormatText(Tr("the file ends within its TGA header, after {0} of its 18 bytes"),
                          {IntToStr(static_cast<std::int64_t>(Bytes.size()))}));
    }
    const auto Byte = [&](std::size_t At) { return std::to_integer<std::uint8_t>(Bytes[At]); };
    const auto Word = [&](std::size_t At) {
        return static_cast<std::uint16_t>(ReadValue(Bytes, At, 2));
    };
    TTgaImage Image;
    TTgaKind& Kind = Image.Kind;
    Kind.ImageType = Byte(2);
    Kind.Bits = Byte(16);
    Kind.Descriptor = Byte(17);
    const std::uint8_t MapType = Byte(1);
    if (MapType > 1) {
        Refuse(FormatText(Tr("the TGA colour map type {0} is unknown"), {IntToStr(MapType)}));
    }
    if (MapType == 1) {
        Kind.MapFirst = Word(3);
        Kind.MapLength = Word(5);
        Kind.MapBits = Byte(7);
        if (Kind.MapBits == 0) {
            Refuse(FormatText(Tr("a TGA colour map cannot have {0} bits an entry"), {"0"}));
        }
    }
    CheckKind(Kind);
    Image.XOrigin = Word(8);
    Image.YOrigin = Word(10);
    Image.Width = Word(12);
    Image.Height = Word(14);
    CheckSize(Image.Width, Image.Height);

    const std::size_t IdEnd = kHeaderSize + Byte(0);
    if (Bytes.size() < IdEnd) {
        Refuse(Tr("the file ends within the image id"));
    }
    Image.Id.assign(Bytes.begin() + kHeaderSize,
                    Bytes.begin() + static_cast<std::ptrdiff_t>(IdEnd));
    const std::size_t EntrySize = BytesOf(Kind.MapBits);
    const std::size_t MapEnd = IdEnd + Kind.MapLength * EntrySize;
    if (Bytes.size() < MapEnd) {
        Refuse(FormatText(TrN("the file ends within the colour map, after {0} of its {1} entry",
                              "the file ends within the colour map, after {0} of its {1} entries",
                              Kind.MapLength),
                          {IntToStr(static_cast<std::int64_t>((Bytes.size() - IdEnd) / EntrySize)),
                           IntToStr(Kind.MapLength)}));
    }
    const std::span<const std::byte> Map = Bytes.subspan(IdEnd, MapEnd - IdEnd);
    Image.Map.assign(Map.begin(), Map.end());

    // The data is walked once before the pixels are made, so that data which cannot hold them
    // allocates nothing.
    const std::span<const std::byte> Data = Bytes.subspan(MapEnd);
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    const std::size_t Total = std::size_t{Image.Width} * Image.Height;
    WalkPixels(Data, Kind.RunLength(), PixelSize, Total, [](std::size_t, std::size_t) {});

    const TPixelColours Colours(Kind, DecodeMap(Kind, Map));
    const TPixelOrder Order(Kind, Image.Width, Image.Height);
    Image.Rgba.resize(4 * Total);
    std::size_t Done = 0;
    WalkPixels(Data, Kind.RunLength(), PixelSize, Total, [&](std::size_t At, std::size_t Count) {
        const TRgba Colour = Colours(ReadValue(Data, At, PixelSize));
        for (std::size_t i = 0; i < Count; ++i, ++Done) {
            std::copy(Colour.begin(), Colour.end(), Image.Rgba.data() + 4 * Order(Done));
        }
    });
    return Image;
}

TPixelImage ToPixelImage(const TTgaImage& Image) {
    const TTgaKind& Kind = Image.Kind;
    const bool Alpha = Kind.HasAlpha();
    const std::size_t Total = std::size_t{Image.Width} * Image.Height;
    TPixelImage Pixels;
    Pixels.Width = Image.Width;
    Pixels.Height = Image.Height;
    if (Kind.Grey()) {
        Pixels.Format = Alpha ? TPixelFormat::GreyAlpha : TPixelFormat::Grey;
        for (std::size_t i = 0; i < Total; ++i) {
            Pixels.Pixels.push_back(Image.Rgba[4 * i]);
            if (Alpha) {
                Pixels.Pixels.push_back(Image.Rgba[4 * i + 3]);
            }
        }
        return Pixels;
    }
    if (Kind.Mapped() && Kind.MapLength <= 256) {
        // Each pixel takes the first entry of its colour, which is the entry it was read from
        // unless the map holds that colour twice.
        const std::vector<TRgba> Map = DecodeMap(Kind, Image.Map);
        std::unordered_map<std::uint32_t, std::uint8_t> Indices;
        for (std::size_t i = 0; i < Map.size(); ++i) {
            Indices.emplace(Pack(Map[i]), static_cast<std::uint8_t>(i));
            Pixels.Palette.insert(Pixels.Palette.end(), Map[i].begin(), Map[i].end());
        }
        Pixels.Format = TPixelFormat::Indexed;
        for (std::size_t i = 0; i < Total; ++i) {
            const auto Found = Indices.find(Pack({Image.Rgba[4 * i], Image.Rgba[4 * i + 1],
                                                  Image.Rgba[4 * i + 2], Image.Rgba[4 * i + 3]}));
            if (Found == Indices.end()) {
                break; // Pixels changed since they were read: they are kept as colours.
            }
            Pixels.Pixels.push_back(Found->second);
        }
        if (Pixels.Pixels.size() == Total) {
            return Pixels;
        }
        Pixels.Pixels.clear();
        Pixels.Palette.clear();
    }
    Pixels.Format = Alpha ? TPixelFormat::Rgba : TPixelFormat::Rgb;
    const std::size_t Channels = Alpha ? 4 : 3;
    Pixels.Pixels.reserve(Total * Channels);
    for (std::size_t i = 0; i < Total; ++i) {
        const std::uint8_t* Colour = Image.Rgba.data() + 4 * i;
        Pixels.Pixels.insert(Pixels.Pixels.end(), Colour, Colour + Channels);
    }
    return Pixels;
}

} // namespace quorvin
