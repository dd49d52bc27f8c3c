#pragma once

// PNG files made by hand, byte by byte: chunks with their checksums, headers of any size, image
// data in stored zlib blocks. For files no encoder would write: damaged, or claiming an image their
// data does not hold.

#include "runtime/PngCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvin::test {

inline std::uint32_t Crc32(const std::string& Bytes) {
    std::uint32_t Crc = 0xFFFFFFFF;
    for (const char Byte : Bytes) {
        Crc ^= static_cast<std::uint8_t>(Byte);
        for (int Bit = 0; Bit < 8; ++Bit) {
            Crc = (Crc >> 1) ^ (0xEDB88320 & (0 - (Crc & 1)));
        }
    }
    return ~Crc;
}

inline void PutBig32(std::string& Out, std::uint32_t Value) {
    for (int Shift = 24; Shift >= 0; Shift -= 8) {
        Out += static_cast<char>(Value >> Shift & 0xFF);
    }
}

inline std::string Chunk(const char* Type, const std::string& Data) {
    std::string Out;
    PutBig32(Out, static_cast<std::uint32_t>(Data.size()));
    const std::string Body = Type + Data;
    Out += Body;
    PutBig32(Out, Crc32(Body));
    return Out;
}

// Raw as a zlib stream of stored blocks.
inline std::string StoredZlib(const std::string& Raw) {
    std::string Out = "\x78\x01";
    std::size_t At = 0;
    do {
        const std::size_t Count = std::min<std::size_t>(Raw.size() - At, 65535);
        Out += static_cast<char>(At + Count == Raw.size() ? 1 : 0);
        Out += static_cast<char>(Count & 0xFF);
        Out += static_cast<char>(Count >> 8);
        Out += static_cast<char>(~Count & 0xFF);
        Out += static_cast<char>(~Count >> 8 & 0xFF);
        Out.append(Raw, At, Count);
        At += Count;
    } while (At < Raw.size());
    std::uint32_t A = 1, B = 0;
    for (const char Byte : Raw) {
        A = (A + static_cast<std::uint8_t>(Byte)) % 65521;
        B = (B + A) % 65521;
    }
    PutBig32(Out, B << 16 | A);
    return Out;
}

// The IHDR chunk of an image of Width x Height, Depth bits a sample, of ColourType.
inline std::string Header(std::uint32_t Width, std::uint32_t Height, int Depth, int ColourType,
                          bool Interlaced = false) {
    std::string Data;
    PutBig32(Data, Width);
    PutBig32(Data, Height);
    Data += {static_cast<char>(Depth), static_cast<char>(ColourType), 0, 0,
             static_cast<char>(Interlaced ? 1 : 0)};
    return Chunk("IHDR", Data);
}

inline const std::string kSignature = "\x89PNG\r\n\x1A\n";

// An RGB image of Width x Height, every byte Value.
inline TPixelImage FlatRgbImage(std::uint32_t Width, std::uint32_t Height, std::uint8_t Value) {
    TPixelImage Image;
    Image.Width = Width;
    Image.Height = Height;
    Image.Format = TPixelFormat::Rgb;
    Image.Pixels.assign(std::size_t{Width} * Height * 3, Value);
    return Image;
}

} // namespace quorvin::test
