/*
 * Turns the bytes of a TGA file into pixels, and decoded pixels into the layout a PNG takes.
 * ReadTgaHeader checks the header and finds where the image id and colour map end; DecodeTga and
 * ReadStoredPixels cut the file at those offsets, run CheckPixels over the image data, and only
 * then walk it again to collect pixels. The first gives RGBA with the top row first, the second
 * the raw values in file order. ToPixelImage then narrows the RGBA within its own buffer. Whatever
 * the file gets wrong ends in Refuse, with a translated message.
 */
#include "archive/TgaImage.h"

#include "archive/TgaWalk.h"
#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace quorvin {

using namespace tga;

namespace tga {

void ThrowDataCut(std::size_t Done, std::size_t Total) {
    Refuse(FormatText(
        TrN("the image data ends after {0} of its {1} pixel",
            "the image data ends after {0} of its {1} pixels", static_cast<std::int64_t>(Total)),
        {IntToStr(static_cast<std::int64_t>(Done)), IntToStr(static_cast<std::int64_t>(Total))}));
}

// The plural form follows Left, the number beside the noun that changes, and not Count.
void ThrowPacketPastEnd(std::size_t Count, std::size_t Left) {
    Refuse(FormatText(
        TrN("a run-length packet of {0} pixels runs past the end of the image, "
            "which has {1} pixel left",
            "a run-length packet of {0} pixels runs past the end of the image, "
            "which has {1} pixels left",
            static_cast<std::int64_t>(Left)),
        {IntToStr(static_cast<std::int64_t>(Count)), IntToStr(static_cast<std::int64_t>(Left))}));
}

// The first index is named only when it is not 0: a map of 240 entries from index 16 covers 16 to
// 255, so the length alone would not explain why index 5 is refused.
void ThrowPastMap(const TTgaKind& Kind, std::uint32_t Value) {
    const std::int64_t Length = Kind.MapLength;
    if (Kind.MapFirst == 0) {
        Refuse(FormatText(TrN("a colour map index {0} lies past the map's {1} entry",
                              "a colour map index {0} lies past the map's {1} entries", Length),
                          {IntToStr(Value), IntToStr(Length)}));
    }
    Refuse(FormatText(TrN("a colour map index {0} lies outside the map's {1} entry from index {2}",
                          "a colour map index {0} lies outside the map's {1} entries from index "
                          "{2}",
                          Length),
                      {IntToStr(Value), IntToStr(Length), IntToStr(Kind.MapFirst)}));
}

} // namespace tga

namespace {

// A TGA file in memory, as the walk over its image data reads it.
class TSpanData {
public:
    // Holds a view, not a copy, so the file's bytes must outlive it. Byte checks no bounds: At
    // must be below Size().
    explicit TSpanData(std::span<const std::byte> Bytes) : FBytes(Bytes) {}
    std::size_t Size() const { return FBytes.size(); }
    unsigned Byte(std::size_t At) const { return std::to_integer<unsigned>(FBytes[At]); }
    std::uint32_t Value(std::size_t At, std::size_t Count) const {
        return ReadValue(FBytes, At, Count);
    }

private:
    std::span<const std::byte> FBytes;
};

// The colour of each pixel value of an image of Kind.
class TPixelColours {
public:
    TPixelColours(const TTgaKind& Kind, std::vector<TRgba> Map)
        : FKind(Kind), FMap(std::move(Map)) {}

    // The range check has to come before PixelColour, so that a value outside the map ends in a
    // message and not in a lookup.
    TRgba operator()(std::uint32_t Value) const {
        if (!WithinMap(FKind, Value)) {
            ThrowPastMap(FKind, Value);
        }
        return PixelColour(FKind, FMap, Value);
    }

private:
    TTgaKind FKind;
    std::vector<TRgba> FMap;
};

} // namespace

bool TTgaKind::HasAlpha() const {
    // In a mapped image the pixels are mere indices, so the width that counts is that of the map
    // entries. A 32-bit image with descriptor 0x28 declares 8 attribute bits and has alpha; with
    // 0x20 it declares none and is opaque.
    const unsigned Stored = Mapped() ? MapBits : Bits;
    const unsigned Declared = AttributeBits();
    if (Grey()) {
        return Stored == 16 && Declared == 8;
    }
    return (Stored == 32 && Declared == 8) || (Stored == 16 && Declared == 1);
}

// Size is the length of the whole file while Start may be only its beginning, so the checks for a
// cut file compare against Size. Start must hold the 18 header bytes whenever Size says that they
// exist.
TTgaHeader ReadTgaHeader(std::span<const std::byte> Start, std::uint64_t Size) {
    if (Size < kHeaderSize) {
        Refuse(FormatText(Tr("the file ends within its TGA header, after {0} of its 18 bytes"),
                          {IntToStr(static_cast<std::int64_t>(Size))}));
    }
    const auto Byte = [&](std::size_t At) { return std::to_integer<std::uint8_t>(Start[At]); };
    const auto Word = [&](std::size_t At) {
        return static_cast<std::uint16_t>(ReadValue(Start, At, 2));
    };
    TTgaHeader Header;
    TTgaKind& Kind = Header.Kind;
    Kind.ImageType = Byte(2);
    Kind.Bits = Byte(16);
    Kind.Descriptor = Byte(17);
    const std::uint8_t MapType = Byte(1);
    if (MapType > 1) {
        Refuse(FormatText(Tr("the TGA colour map type {0} is unknown"), {IntToStr(MapType)}));
    }
    // Without a map the three map fields stay 0 whatever the header holds there, which makes
    // MapEnd equal to IdEnd below.
    if (MapType == 1) {
        Kind.MapFirst = Word(3);
        Kind.MapLength = Word(5);
        Kind.MapBits = Byte(7);
        // In TTgaKind, 0 bits stand for no map, so a map that is declared with 0 bits must be
        // refused here, where the map type is still known.
        if (Kind.MapBits == 0) {
            Refuse(FormatText(Tr("a TGA colour map cannot have {0} bits an entry"), {"0"}));
        }
    }
    CheckKind(Kind);
    Header.XOrigin = Word(8);
    Header.YOrigin = Word(10);
    Header.Width = Word(12);
    Header.Height = Word(14);
    CheckSize(Header.Width, Header.Height);

    Header.IdEnd = kHeaderSize + Byte(0);
    if (Size < Header.IdEnd) {
        Refuse(Tr("the file ends within the image id"));
    }
    const std::size_t EntrySize = BytesOf(Kind.MapBits);
    // With an id of 10 bytes and 256 entries of 3 bytes, IdEnd is 28 and MapEnd 28 + 768 = 796.
    Header.MapEnd = Header.IdEnd + Kind.MapLength * EntrySize;
    // The division below cannot be by zero: Size is at least IdEnd here, so this branch needs a
    // map of more than 0 bytes.
    if (Size < Header.MapEnd) {
        Refuse(FormatText(TrN("the file ends within the colour map, after {0} of its {1} entry",
                              "the file ends within the colour map, after {0} of its {1} entries",
                              Kind.MapLength),
                          {IntToStr(static_cast<std::int64_t>((Size - Header.IdEnd) / EntrySize)),
                           IntToStr(Kind.MapLength)}));
    }
    return Header;
}

TTgaImage DecodeTga(std::span<const std::byte> Bytes, const TStopCheck& Stop) {
    const TTgaHeader Header = ReadTgaHeader(Bytes, Bytes.size());
    TTgaImage Image;
    Image.Kind = Header.Kind;
    Image.Width = Header.Width;
    Image.Height = Header.Height;
    Image.XOrigin = Header.XOrigin;
    Image.YOrigin = Header.YOrigin;
    Image.Id.assign(Bytes.begin() + kHeaderSize,
                    Bytes.begin() + static_cast<std::ptrdiff_t>(Header.IdEnd));
    const std::span<const std::byte> Map =
        Bytes.subspan(Header.IdEnd, Header.MapEnd - Header.IdEnd);
    Image.Map.assign(Map.begin(), Map.end());

    // The data is walked once before the pixels are made, so that data which cannot hold them
    // allocates nothing.
    const TTgaKind& Kind = Header.Kind;
    // Offsets that the walk hands out count from the start of the image data, not of the file.
    TSpanData Data(Bytes.subspan(Header.MapEnd));
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    const std::size_t Total = std::size_t{Image.Width} * Image.Height;
    CheckPixels(Data, Kind, Total, Stop);

    const TPixelColours Colours(Kind, DecodeMap(Kind, Map));
    const TPixelOrder Order(Kind, Image.Width, Image.Height);
    Image.Rgba.resize(4 * Total);
    std::size_t Done = 0;
    // Each call covers Count pixels that share the value stored at At, so its colour is worked out
    // once. Done counts pixels in file order and Order gives their place in the result: in a
    // bottom-up image 4 wide and 2 high, the first stored pixel becomes pixel 4, at byte 16.
    WalkPixels(Data, Kind.RunLength(), PixelSize, Total, Stop,
               [&](std::size_t At, std::size_t Count) {
                   const TRgba Colour = Colours(Data.Value(At, PixelSize));
                   for (std::size_t i = 0; i < Count; ++i, ++Done) {
                       std::copy(Colour.begin(), Colour.end(), Image.Rgba.data() + 4 * Order(Done));
                   }
               });
    return Image;
}

// Header must be the one read from these same Bytes, since MapEnd is used to cut them unchecked.
// The values are neither turned into colours nor reordered.
TStoredPixels tga::ReadStoredPixels(std::span<const std::byte> Bytes, const TTgaHeader& Header,
                                    const TStopCheck& Stop) {
    const TTgaKind& Kind = Header.Kind;
    TSpanData Data(Bytes.subspan(Header.MapEnd));
    const std::size_t PixelSize = BytesOf(Kind.Bits);
    const std::size_t Total = std::size_t{Header.Width} * Header.Height;
    CheckPixels(Data, Kind, Total, Stop);
    TStoredPixels Stored;
    Stored.Values.reserve(Total);
    std::size_t End = 0;
    WalkPixels(Data, Kind.RunLength(), PixelSize, Total, Stop,
               [&](std::size_t At, std::size_t Count) {
                   Stored.Values.insert(Stored.Values.end(), Count, Data.Value(At, PixelSize));
                   // Overwritten by each call, so the last one leaves the end of the last value
                   // read. With MapEnd 18 and a final 3-byte value at 40, DataEnd is 18 + 43 = 61.
                   End = At + PixelSize;
               });
    Stored.DataEnd = Header.MapEnd + End;
    return Stored;
}

TPixelImage ToPixelImage(TTgaImage Image) {
    const TTgaKind& Kind = Image.Kind;
    const bool Alpha = Kind.HasAlpha();
    const std::size_t Total = std::size_t{Image.Width} * Image.Height;
    std::vector<std::uint8_t>& Rgba = Image.Rgba;
    TPixelImage Pixels;
    Pixels.Width = Image.Width;
    Pixels.Height = Image.Height;
    // Each pixel's bytes are written no further on than its own RGBA were read from, so that the
    // narrowing runs front to back in the one buffer.
    const auto Narrow = [&](std::size_t Channels, auto&& ChannelsOf) {
        for (std::size_t i = 0; i < Total; ++i) {
            ChannelsOf(Rgba.data() + 4 * i, Rgba.data() + Channels * i);
        }
        Rgba.resize(Total * Channels);
        Pixels.Pixels = std::move(Rgba);
    };
    if (Kind.Grey()) {
        Pixels.Format = Alpha ? TPixelFormat::GreyAlpha : TPixelFormat::Grey;
        Narrow(Alpha ? 2 : 1, [&](const std::uint8_t* From, std::uint8_t* To) {
            // Only the first channel is taken, a grey pixel's three colour channels being equal.
            // For pixel 0 both pointers are the same, and From[3] is still intact when it is read.
            To[0] = From[0];
            if (Alpha) {
                To[1] = From[3];
            }
        });
        return Pixels;
    }
    // Up to 256 entries, a position in the map fits the single byte of an indexed pixel. Positions
    // count from 0, whatever MapFirst is.
    if (Kind.Mapped() && Kind.MapLength <= 256) {
        // Each pixel takes the first entry of its colour, which is the entry it was read from
        // unless the map holds that colour twice.
        const std::vector<TRgba> Map = DecodeMap(Kind, Image.Map);
        std::unordered_map<std::uint32_t, std::uint8_t> Indices;
        for (std::size_t i = 0; i < Map.size(); ++i) {
            // emplace leaves an existing key alone, so if entries 3 and 7 hold the same colour, it
            // maps to 3.
            Indices.emplace(Pack(Map[i]), static_cast<std::uint8_t>(i));
        }
        const auto IndexOf = [&](const std::uint8_t* Colour) {
            return Indices.find(Pack({Colour[0], Colour[1], Colour[2], Colour[3]}));
        };
        // Pixels changed since they were read may hold colours the map does not: they are kept
        // as colours.
        bool AllInMap = true;
        // All pixels are looked up before any is written, because Narrow destroys the RGBA that
        // the fallback to colours needs. It also lets the lookup below be dereferenced without a
        // test.
        for (std::size_t i = 0; i < Total && AllInMap; ++i) {
            AllInMap = IndexOf(Rgba.data() + 4 * i) != Indices.end();
        }
        if (AllInMap) {
            for (const TRgba& Entry : Map) {
                Pixels.Palette.insert(Pixels.Palette.end(), Entry.begin(), Entry.end());
            }
            Pixels.Format = TPixelFormat::Indexed;
            Narrow(1, [&](const std::uint8_t* From, std::uint8_t* To) {
                To[0] = IndexOf(From)->second;
            });
            return Pixels;
        }
    }
    Pixels.Format = Alpha ? TPixelFormat::Rgba : TPixelFormat::Rgb;
    if (Alpha) {
        Pixels.Pixels = std::move(Rgba);
        return Pixels;
    }
    // memmove, as the ranges can overlap: pixel 1 goes from bytes 4 to 6 into 3 to 5, which memcpy
    // does not allow.
    Narrow(3, [&](const std::uint8_t* From, std::uint8_t* To) { std::memmove(To, From, 3); });
    return Pixels;
}

} // namespace quorvin
