#pragma once

// Sound files made to measure, for the check of a replacement sound's format: RIFF/WAVE headers
// with chunks in any order, MPEG audio frame headers behind an ID3v2 tag or none.

#include <cstdint>
#include <string>

namespace quorvin::test {

inline std::string LE16(unsigned Value) {
    return {static_cast<char>(Value & 0xFF), static_cast<char>(Value >> 8 & 0xFF)};
}

inline std::string LE32(std::uint32_t Value) {
    return LE16(Value & 0xFFFF) + LE16(Value >> 16);
}

// A chunk of a RIFF file: its name, length and data, and a pad byte after data of odd length.
inline std::string Chunk(const std::string& Name, const std::string& Data) {
    return Name + LE32(static_cast<std::uint32_t>(Data.size())) + Data +
           (Data.size() % 2 != 0 ? std::string(1, '\0') : "");
}

// The 16 bytes of a "fmt " chunk of PCM samples.
inline std::string WaveFields(std::uint32_t Rate, unsigned Channels, unsigned Bits) {
    const std::uint32_t Block = Channels * ((Bits + 7) / 8);
    return LE16(1) + LE16(Channels) + LE32(Rate) + LE32(Rate * Block) + LE16(Block) + LE16(Bits);
}

// A RIFF/WAVE file of the chunks.
inline std::string RiffWave(const std::string& Chunks) {
    return "RIFF" + LE32(static_cast<std::uint32_t>(4 + Chunks.size())) + "WAVE" + Chunks;
}

// A RIFF/WAVE file of PCM samples: its format, then Samples bytes of samples.
inline std::string Wave(std::uint32_t Rate, unsigned Channels, unsigned Bits,
                        std::size_t Samples = 40) {
    return RiffWave(Chunk("fmt ", WaveFields(Rate, Channels, Bits)) +
                    Chunk("data", std::string(Samples, '\x80')));
}

enum class TMpegVersion : unsigned { Mpeg25 = 0, Reserved = 1, Mpeg2 = 2, Mpeg1 = 3 };

// The header of an MPEG audio frame of layer III, 128 kbit/s (in MPEG 1): the rate's index in the
// version's table (0 is 44100 Hz in MPEG 1), and the channel mode (0 stereo, 1 joint stereo,
// 2 dual channel, 3 mono).
inline std::string FrameHeader(TMpegVersion Version, unsigned RateIndex, unsigned Mode) {
    return {'\xFF', static_cast<char>(0xE0 | static_cast<unsigned>(Version) << 3 | 1 << 1 | 1),
            static_cast<char>(0x90 | RateIndex << 2), static_cast<char>(Mode << 6 | 0x04)};
}

// An MP3 sound: a frame header and the rest of a frame, in silence.
inline std::string Mp3(TMpegVersion Version, unsigned RateIndex, unsigned Mode) {
    return FrameHeader(Version, RateIndex, Mode) + std::string(413, '\0');
}

// An ID3v2.3 tag of Length bytes behind its header, the length written 7 bits a byte.
inline std::string Id3Tag(std::uint32_t Length) {
    std::string Tag = "ID3\x03";
    Tag += std::string(2, '\0');
    for (int Shift = 21; Shift >= 0; Shift -= 7) {
        Tag += static_cast<char>(Length >> Shift & 0x7F);
    }
    return Tag + std::string(Length, 'T');
}

} // namespace quorvin::test
