#include "archive/TgaImage.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace quorvin {

namespace {

constexpr std::size_t kHeaderSize = 18;

using TRgba = std::array<std::uint8_t, 4>;

[[noreturn]] void Refuse(const std::string& Text) {
    throw TTgaError(Text);
}

bool IsOneOf(unsigned Value, std::initializer_list<unsigned> Allowed) {
    return std::find(Allowed.begin(), Allowed.end(), Value) != Allowed.end();
}

// The bytes a pixel or a map entry of Bits takes.
std::size_t BytesOf(unsigned Bits) {
    return (Bits + 7) / 8;
}

std::uint8_t Low8(std::uint32_t Value) {
    return static_cast<std::uint8_t>(Value & 0xFF);
}

std::uint8_t Widen5(std::uint32_t Value) {
    return static_cast<std::uint8_t>((Value * 255 + 15) / 31);
}

std::uint32_t Narrow5(std::uint8_t Channel) {
    return (Channel * 31u + 127) / 255;
}

std::uint32_t Pack(const TRgba& Colour) {
    return std::uint32_t{Colour[0]} | std::uint32_t{Colour[1]} << 8 |
           std::uint32_t{Colour[2]} << 16 | std::uint32_t{Colour[3]} << 24;
}

// The value of Count bytes at At, little-endian.
std::uint32_t ReadValue(std::span<const std::byte> Bytes, std::size_t At, std::size_t Count) {
    std::uint32_t Value = 0;
    for (std::size_t i = 0; i < Count; ++i) {
        Value |= std::to_integer<std::uint32_t>(Bytes[At + i]) << (8 * i);
    }
    return Value;
}

void AppendValue(std::vector<std::byte>& Out, std::uint32_t Value, std::size_t Count) {
    for (std::size_t i = 0; i < Count; ++i) {
        Out.push_back(static_cast<std::byte>((Value >> (8 * i)) & 0xFF));
    }
}

// Whether the alpha of the kind is a single bit.
bool OneBitAlpha(const TTgaKind& Kind) {
    return Kind.HasAlpha() && (Kind.Mapped() ? Kind.MapBits : Kind.Bits) == 16 && !Kind.Grey();
}

// The colour of a true-colour pixel or map entry of Bits stored as Value.
TRgba TrueColour(std::uint32_t Value, unsigned Bits, bool Alpha) {
    if (Bits == 15 || Bits == 16) {
        const bool Clear = Alpha && (Value & 0x8000) == 0;
        return {Widen5(Value >> 10 & 31), Widen5(Value >> 5 & 31), Widen5(Value & 31),
                static_cast<std::uint8_t>(Clear ? 0 : 255)};
    }
    return {Low8(Value >> 16), Low8(Value >> 8), Low8(Value),
            Alpha ? Low8(Value >> 24) : std::uint8_t{0xFF}};
}

// The value a true-colour pixel or map entry of Bits stores for Colour. Spare bits, those of no
// declared alpha, are written as opaque alpha would be: readers that take them for alpha
// nonetheless see the image as this reader does.
std::uint32_t TrueColourValue(const TRgba& Colour, unsigned Bits, bool Alpha) {
    if (Bits == 15 || Bits == 16) {
        const std::uint32_t Top = Alpha && Colour[3] == 0 ? 0 : 0x8000;
        return Top | Narrow5(Colour[0]) << 10 | Narrow5(Colour[1]) << 5 | Narrow5(Colour[2]);
    }
    const std::uint32_t A = Alpha ? Colour[3] : 0xFF;
    return A << 24 | std::uint32_t{Colour[0]} << 16 | std::uint32_t{Colour[1]} << 8 | Colour[2];
}

// Throws the reason why this reader cannot take an image of Kind.
void CheckKind(const TTgaKind& Kind) {
    if (!IsOneOf(Kind.ImageType, {1, 2, 3, 9, 10, 11})) {
        Refuse(FormatText(Tr("the TGA image type {0} is unknown"), {IntToStr(Kind.ImageType)}));
    }
    const bool Indexed = Kind.Mapped() || Kind.Grey();
    if (!(Indexed ? IsOneOf(Kind.Bits, {8, 16}) : IsOneOf(Kind.Bits, {15, 16, 24, 32}))) {
        Refuse(FormatText(Tr("a TGA image of type {0} cannot have {1} bits a pixel"),
                          {IntToStr(Kind.ImageType), IntToStr(Kind.Bits)}));
    }
    if (Kind.MapBits != 0 && !IsOneOf(Kind.MapBits, {15, 16, 24, 32})) {
        Refuse(FormatText(Tr("a TGA colour map cannot have {0} bits an entry"),
                          {IntToStr(Kind.MapBits)}));
    }
    if (Kind.Mapped() && (Kind.MapBits == 0 || Kind.MapLength == 0)) {
        Refuse(Tr("the colour-mapped image has no colour map"));
    }
    if ((Kind.Descriptor & 0xC0) != 0) {
        Refuse(Tr("the image's rows are interleaved, which this reader cannot read"));
    }
}

void CheckSize(std::uint16_t Width, std::uint16_t Height) {
    if (Width == 0 || Height == 0) {
        Refuse(FormatText(Tr("the image has no pixels: it is {0} x {1}"),
                          {IntToStr(Width), IntToStr(Height)}));
    }
    if (std::int64_t{Width} * Height > kMaxTgaPixels) {
        Refuse(FormatText(Tr("the image is {0} x {1} pixels, more than the {2} that can be read"),
                          {IntToStr(Width), IntToStr(Height), IntToStr(kMaxTgaPixels)}));
    }
}

// The colour map's entries as pixels take them.
std::vector<TRgba> DecodeMap(const TTgaKind& Kind, std::span<const std::byte> Map) {
    std::vector<TRgba> Colours;
    if (Kind.MapBits == 0) {
        return Colours;
    }
    const std::size_t Size = BytesOf(Kind.MapBits);
    const bool Alpha = Kind.Mapped() && Kind.HasAlpha();
    for (std::size_t At = 0; At + Size <= Map.size(); At += Size) {
        Colours.push_back(TrueColour(ReadValue(Map, At, Size), Kind.MapBits, Alpha));
    }
    return Colours;
}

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

// Where in Rgba, counted in pixels, the pixel Index of the image data lies.
class TPixelOrder {
public:
    TPixelOrder(const TTgaKind& Kind, std::size_t Width, std::size_t Height)
        : FWidth(Width), FHeight(Height), FTopDown(Kind.TopDown()),
          FRightToLeft(Kind.RightToLeft()) {}

    std::size_t operator()(std::size_t Index) const {
        const std::size_t Row = Index / FWidth;
        const std::size_t Column = Index % FWidth;
        return (FTopDown ? Row : FHeight - 1 - Row) * FWidth +
               (FRightToLeft ? FWidth - 1 - Column : Column);
    }

private:
    std::size_t FWidth;
    std::size_t FHeight;
    bool FTopDown;
    bool FRightToLeft;
};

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
