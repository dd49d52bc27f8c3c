#pragma once

// TGA files built byte by byte for the tests, of every kind archive/TgaImage.h reads: a picture is
// given as the values its pixels and map entries store, and the file is laid out from them in its
// kind's row order, direction and packets. The colours a reader should see of those values are
// worked out here on their own, from the layout alone, for tests to hold a reader's against.

#include "archive/TgaImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvin::test {

// How the pixels of a run-length image are gathered into packets.
enum class TTgaPackets {
    // Row by row, as EncodeTga writes them: a run of two or more equal values becomes a run
    // packet, the others go in raw packets, and no packet holds more than 128 pixels.
    ByRow,
    // The same, with no regard for the ends of rows, as many writers did.
    AcrossRows,
    // A raw packet of its own for every pixel.
    OneEach,
};

// A TGA image as stored: the value of each pixel (its map index in a colour-mapped image) and of
// each colour map entry, as the file holds them little-endian.
struct TTgaPicture {
    TTgaKind Kind;
    std::uint16_t Width = 0;
    std::uint16_t Height = 0;
    // Width x Height, top row first, left to right, as the image is shown.
    std::vector<std::uint32_t> Values;
    // Kind.MapLength entries.
    std::vector<std::uint32_t> MapValues;
    std::string Id;
    std::uint16_t XOrigin = 0;
    std::uint16_t YOrigin = 0;
};

inline std::span<const std::byte> AsBytes(const std::string& Bytes) {
    return std::as_bytes(std::span(Bytes.data(), Bytes.size()));
}

inline std::string AsString(std::span<const std::byte> Bytes) {
    return std::string(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
}

namespace tga_detail {

inline void AppendValue(std::string& Out, std::uint32_t Value, std::size_t Size) {
    for (std::size_t i = 0; i < Size; ++i) {
        Out += static_cast<char>((Value >> (8 * i)) & 0xFF);
    }
}

inline void AppendPackets(std::string& Out, const std::vector<std::uint32_t>& Values,
                          std::size_t From, std::size_t To, std::size_t Size, TTgaPackets Packets) {
    std::size_t At = From;
    while (At < To) {
        std::size_t Run = 1;
        while (Packets != TTgaPackets::OneEach && At + Run < To && Run < 128 &&
               Values[At + Run] == Values[At]) {
            ++Run;
        }
        if (Run >= 2) {
            Out += static_cast<char>(0x80 | (Run - 1));
            AppendValue(Out, Values[At], Size);
            At += Run;
            continue;
        }
        std::size_t Raw = 1;
        while (Packets != TTgaPackets::OneEach && At + Raw < To && Raw < 128 &&
               !(At + Raw + 1 < To && Values[At + Raw + 1] == Values[At + Raw])) {
            ++Raw;
        }
        Out += static_cast<char>(Raw - 1);
        for (std::size_t i = 0; i < Raw; ++i) {
            AppendValue(Out, Values[At + i], Size);
        }
        At += Raw;
    }
}

inline std::uint8_t Widen5(std::uint32_t Value) {
    // v * 255 / 31 to the nearest: no fifth of 31 ends in a half.
    return static_cast<std::uint8_t>((Value * 510 + 31) / 62);
}

inline void AppendTrueColour(std::vector<std::uint8_t>& Out, std::uint32_t Value, unsigned Bits,
                             unsigned AttributeBits) {
    if (Bits == 15 || Bits == 16) {
        Out.push_back(Widen5(Value >> 10 & 31));
        Out.push_back(Widen5(Value >> 5 & 31));
        Out.push_back(Widen5(Value & 31));
        Out.push_back(Bits == 16 && AttributeBits == 1 && (Value & 0x8000) == 0 ? 0 : 255);
        return;
    }
    Out.push_back(static_cast<std::uint8_t>(Value >> 16));
    Out.push_back(static_cast<std::uint8_t>(Value >> 8));
    Out.push_back(static_cast<std::uint8_t>(Value));
    Out.push_back(Bits == 32 && AttributeBits == 8 ? static_cast<std::uint8_t>(Value >> 24) : 255);
}

// A value that takes every bit pattern once as K runs over 2^32.
inline std::uint32_t Scatter(std::uint32_t K) {
    return K * 2654435761u + 0x9E3779B9u;
}

// An alpha that is now opaque, now clear, now something between.
inline std::uint32_t AlphaOf(std::uint32_t K, bool OneBit) {
    if (OneBit) {
        return K % 3 == 1 ? 0 : 1;
    }
    return K % 3 == 0 ? 255 : K % 3 == 1 ? 0 : (K * 37 + 5) & 0xFF;
}

// The value a true-colour pixel or map entry of Bits stores for K, spare bits set.
inline std::uint32_t TrueColourValue(std::uint32_t K, unsigned Bits, unsigned AttributeBits) {
    const std::uint32_t Scattered = Scatter(K);
    if (Bits == 15 || Bits == 16) {
        const bool Alpha = Bits == 16 && AttributeBits == 1;
        return (Scattered & 0x7FFF) | (Alpha ? AlphaOf(K, true) : 1) << 15;
    }
    const bool Alpha = Bits == 32 && AttributeBits == 8;
    return (Scattered & 0xFFFFFF) | (Bits == 24 ? 0 : Alpha ? AlphaOf(K, false) : 0xFF) << 24;
}

} // namespace tga_detail

// The file of Picture, with no TGA 2.0 footer.
inline std::string MakeTgaFile(const TTgaPicture& Picture,
                               TTgaPackets Packets = TTgaPackets::ByRow) {
    const TTgaKind& Kind = Picture.Kind;
    std::string Out;
    Out += static_cast<char>(Picture.Id.size());
    Out += static_cast<char>(Kind.MapBits == 0 ? 0 : 1);
    Out += static_cast<char>(Kind.ImageType);
    for (const std::uint32_t Field :
         {std::uint32_t{Kind.MapFirst}, std::uint32_t{Kind.MapLength}}) {
        tga_detail::AppendValue(Out, Field, 2);
    }
    Out += static_cast<char>(Kind.MapBits);
    for (const std::uint32_t Field :
         {Picture.XOrigin, Picture.YOrigin, Picture.Width, Picture.Height}) {
        tga_detail::AppendValue(Out, Field, 2);
    }
    Out += static_cast<char>(Kind.Bits);
    Out += static_cast<char>(Kind.Descriptor);
    Out += Picture.Id;
    for (const std::uint32_t Entry : Picture.MapValues) {
        tga_detail::AppendValue(Out, Entry, (Kind.MapBits + 7u) / 8);
    }
    // The values in the order the file holds them.
    const std::size_t Width = Picture.Width;
    const std::size_t Height = Picture.Height;
    std::vector<std::uint32_t> Stored;
    for (std::size_t Row = 0; Row < Height; ++Row) {
        for (std::size_t Column = 0; Column < Width; ++Column) {
            const std::size_t Y = Kind.TopDown() ? Row : Height - 1 - Row;
            const std::size_t X = Kind.RightToLeft() ? Width - 1 - Column : Column;
            Stored.push_back(Picture.Values[Y * Width + X]);
        }
    }
    const std::size_t Size = (Kind.Bits + 7u) / 8;
    if (!Kind.RunLength()) {
        for (const std::uint32_t Value : Stored) {
            tga_detail::AppendValue(Out, Value, Size);
        }
    } else if (Packets == TTgaPackets::ByRow) {
        for (std::size_t Row = 0; Row < Height; ++Row) {
            tga_detail::AppendPackets(Out, Stored, Row * Width, (Row + 1) * Width, Size, Packets);
        }
    } else {
        tga_detail::AppendPackets(Out, Stored, 0, Stored.size(), Size, Packets);
    }
    return Out;
}

// A picture of Kind whose values use every bit its pixels (or map entries) show, with a run of
// equal pixels along the left half of each row and a different value at each pixel of the right
// half; where the kind has alpha, some pixels are opaque, some clear and, with alpha of 8 bits,
// some between. Map entries are of different colours, and the map is as long as the kind says (at
// least 1 entry). Spare bits are set, as EncodeTga writes them.
inline TTgaPicture MakeTgaPicture(const TTgaKind& Kind, std::uint16_t Width, std::uint16_t Height) {
    TTgaPicture Picture;
    Picture.Kind = Kind;
    Picture.Width = Width;
    Picture.Height = Height;
    const unsigned Attribute = Kind.AttributeBits();
    for (std::uint32_t j = 0; j < Kind.MapLength && Kind.MapBits != 0; ++j) {
        Picture.MapValues.push_back(tga_detail::TrueColourValue(j, Kind.MapBits, Attribute));
    }
    for (std::uint32_t Y = 0; Y < Height; ++Y) {
        for (std::uint32_t X = 0; X < Width; ++X) {
            const std::uint32_t K = X < Width / 2u ? Y * 7919u : Y * Width + X;
            std::uint32_t Value = 0;
            if (Kind.Mapped()) {
                const std::uint32_t Last = Kind.Bits == 8 ? 255 : 65535;
                const std::uint32_t Reach =
                    std::min<std::uint32_t>(Kind.MapLength, Last - Kind.MapFirst + 1);
                Value = Kind.MapFirst + tga_detail::Scatter(K) % Reach;
            } else if (Kind.Grey()) {
                const bool Alpha = Kind.Bits == 16 && Attribute == 8;
                Value =
                    (tga_detail::Scatter(K) >> 8 & 0xFF) | (Kind.Bits == 8 ? 0
                                                            : Alpha ? tga_detail::AlphaOf(K, false)
                                                                    : 0xFF)
                                                               << 8;
            } else {
                Value = tga_detail::TrueColourValue(K, Kind.Bits, Attribute);
            }
            Picture.Values.push_back(Value);
        }
    }
    return Picture;
}

// What a reader should see of Picture: Width x Height, top row first, RGBA.
inline std::vector<std::uint8_t> ExpectedRgba(const TTgaPicture& Picture) {
    const TTgaKind& Kind = Picture.Kind;
    const unsigned Attribute = Kind.AttributeBits();
    std::vector<std::uint8_t> Rgba;
    for (const std::uint32_t Value : Picture.Values) {
        if (Kind.Mapped()) {
            tga_detail::AppendTrueColour(Rgba, Picture.MapValues.at(Value - Kind.MapFirst),
                                         Kind.MapBits, Attribute);
        } else if (Kind.Grey()) {
            const auto Grey = static_cast<std::uint8_t>(Value & 0xFF);
            Rgba.insert(Rgba.end(), {Grey, Grey, Grey});
            Rgba.push_back(Kind.Bits == 16 && Attribute == 8 ? static_cast<std::uint8_t>(Value >> 8)
                                                             : std::uint8_t{255});
        } else {
            tga_detail::AppendTrueColour(Rgba, Value, Kind.Bits, Attribute);
        }
    }
    return Rgba;
}

// A TGA file of Kind, Width x Height, as MakeTgaPicture draws it.
inline std::string MakeTgaFile(const TTgaKind& Kind, std::uint16_t Width, std::uint16_t Height) {
    return MakeTgaFile(MakeTgaPicture(Kind, Width, Height));
}

// A TGA file taken apart again, by the layout alone: the picture it stores, and its bytes before
// and after the image data.
struct TTgaParts {
    TTgaPicture Picture;
    std::string Head; // the header, the image id and the colour map
    std::string Tail; // what follows the image data: a TGA 2.0 footer and its areas, say
};

inline TTgaParts SplitTgaFile(const std::string& File) {
    const auto Byte = [&](std::size_t At) { return static_cast<unsigned char>(File.at(At)); };
    const auto Value = [&](std::size_t At, std::size_t Size) {
        std::uint32_t Value = 0;
        for (std::size_t i = 0; i < Size; ++i) {
            Value |= std::uint32_t{Byte(At + i)} << (8 * i);
        }
        return Value;
    };
    TTgaParts Parts;
    TTgaPicture& Picture = Parts.Picture;
    TTgaKind& Kind = Picture.Kind;
    Kind.ImageType = Byte(2);
    Kind.Bits = Byte(16);
    Kind.Descriptor = Byte(17);
    if (Byte(1) == 1) {
        Kind.MapFirst = static_cast<std::uint16_t>(Value(3, 2));
        Kind.MapLength = static_cast<std::uint16_t>(Value(5, 2));
        Kind.MapBits = Byte(7);
    }
    Picture.XOrigin = static_cast<std::uint16_t>(Value(8, 2));
    Picture.YOrigin = static_cast<std::uint16_t>(Value(10, 2));
    Picture.Width = static_cast<std::uint16_t>(Value(12, 2));
    Picture.Height = static_cast<std::uint16_t>(Value(14, 2));
    Picture.Id = File.substr(18, Byte(0));
    std::size_t At = 18 + Picture.Id.size();
    const std::size_t EntrySize = (Kind.MapBits + 7u) / 8;
    for (std::size_t i = 0; i < Kind.MapLength; ++i, At += EntrySize) {
        Picture.MapValues.push_back(Value(At, EntrySize));
    }
    Parts.Head = File.substr(0, At);
    // The values in the order the file holds them, then where the picture shows them.
    const std::size_t Width = Picture.Width;
    const std::size_t Height = Picture.Height;
    const std::size_t Size = (Kind.Bits + 7u) / 8;
    std::vector<std::uint32_t> Stored;
    while (Stored.size() < Width * Height) {
        const unsigned Head = Kind.RunLength() ? Byte(At++) : 0;
        const std::size_t Count = (Head & 0x7F) + 1;
        for (std::size_t i = 0; i < Count; ++i) {
            if (i == 0 || (Head & 0x80) == 0) {
                At += Size;
            }
            Stored.push_back(Value(At - Size, Size));
        }
    }
    Picture.Values.resize(Stored.size());
    for (std::size_t Row = 0; Row < Height; ++Row) {
        for (std::size_t Column = 0; Column < Width; ++Column) {
            const std::size_t Y = Kind.TopDown() ? Row : Height - 1 - Row;
            const std::size_t X = Kind.RightToLeft() ? Width - 1 - Column : Column;
            Picture.Values.at(Y * Width + X) = Stored[Row * Width + Column];
        }
    }
    Parts.Tail = File.substr(At);
    return Parts;
}

// What follows image data that ends at DataEnd: an extension area and a developer area (either
// left out where empty) and a TGA 2.0 footer that gives their offsets.
inline std::string TgaFooterTail(std::size_t DataEnd, const std::string& Extension,
                                 const std::string& Developer) {
    std::string Out = Extension + Developer;
    tga_detail::AppendValue(Out, Extension.empty() ? 0 : static_cast<std::uint32_t>(DataEnd), 4);
    tga_detail::AppendValue(
        Out, Developer.empty() ? 0 : static_cast<std::uint32_t>(DataEnd + Extension.size()), 4);
    return Out + std::string("TRUEVISION-XFILE.\0", 18);
}

inline std::string WithTgaFooter(const std::string& Tga, const std::string& Extension,
                                 const std::string& Developer) {
    return Tga + TgaFooterTail(Tga.size(), Extension, Developer);
}

// A kind with the name a test reports it by.
struct TNamedTgaKind {
    std::string Name;
    TTgaKind Kind;
};

// Every kind of pixel the reader takes, raw and run-length encoded, in each of the four row orders
// and directions: true colour of 15, 16 and 32 bits with and without alpha and of 24 bits (once
// with a colour map it does not use), grey of 8 and 16 bits, and 8 and 16-bit indices into maps
// of every entry size, whose first index is now 0, now not.
inline std::vector<TNamedTgaKind> EveryTgaKind() {
    const TNamedTgaKind Pixels[] = {
        {"15-bit", {2, 15, 0, 0, 0, 0}},
        {"16-bit, no alpha", {2, 16, 0, 0, 0, 0}},
        {"16-bit, 1-bit alpha", {2, 16, 0, 0, 0, 1}},
        {"24-bit", {2, 24, 0, 0, 0, 0}},
        {"24-bit, an unused colour map", {2, 24, 24, 0, 4, 0}},
        {"32-bit, no alpha", {2, 32, 0, 0, 0, 0}},
        {"32-bit, 8-bit alpha", {2, 32, 0, 0, 0, 8}},
        {"grey 8-bit", {3, 8, 0, 0, 0, 0}},
        {"grey 16-bit, no alpha", {3, 16, 0, 0, 0, 0}},
        {"grey 16-bit, 8-bit alpha", {3, 16, 0, 0, 0, 8}},
        {"8-bit index, 15-bit map from 5", {1, 8, 15, 5, 20, 0}},
        {"8-bit index, 16-bit map", {1, 8, 16, 0, 7, 0}},
        {"8-bit index, 16-bit map with 1-bit alpha from 2", {1, 8, 16, 2, 16, 1}},
        {"8-bit index, 24-bit map of 256", {1, 8, 24, 0, 256, 0}},
        {"8-bit index, 32-bit map", {1, 8, 32, 0, 100, 0}},
        {"8-bit index, 32-bit map with 8-bit alpha from 1", {1, 8, 32, 1, 255, 8}},
        {"16-bit index, 15-bit map of 256", {1, 16, 15, 0, 256, 0}},
        {"16-bit index, 16-bit map from 1000", {1, 16, 16, 1000, 30, 0}},
        {"16-bit index, 16-bit map of 1000 with 1-bit alpha", {1, 16, 16, 0, 1000, 1}},
        {"16-bit index, 24-bit map of 600 from 300", {1, 16, 24, 300, 600, 0}},
        {"16-bit index, 32-bit map of 2 from 7", {1, 16, 32, 7, 2, 0}},
        {"16-bit index, 32-bit map with 8-bit alpha up to 65535", {1, 16, 32, 65000, 536, 8}},
    };
    const struct {
        const char* Name;
        std::uint8_t Descriptor;
    } Orders[] = {
        {"bottom-up", 0x00},
        {"top-down", 0x20},
        {"bottom-up, right to left", 0x10},
        {"top-down, right to left", 0x30},
    };
    std::vector<TNamedTgaKind> Kinds;
    for (const TNamedTgaKind& Pixel : Pixels) {
        for (const bool RunLength : {false, true}) {
            for (const auto& Order : Orders) {
                TNamedTgaKind Kind = Pixel;
                Kind.Name += RunLength ? ", run-length, " : ", raw, ";
                Kind.Name += Order.Name;
                Kind.Kind.ImageType =
                    static_cast<std::uint8_t>(Kind.Kind.ImageType + (RunLength ? 8 : 0));
                Kind.Kind.Descriptor |= Order.Descriptor;
                Kinds.push_back(Kind);
            }
        }
    }
    return Kinds;
}

} // namespace quorvin::test
