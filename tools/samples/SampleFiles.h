#pragma once

// Made-up content for trying the unpacker without the game: small but valid sounds, images and
// models, packed into the three kinds of archive. Every byte is computed, nothing is random, so
// two runs give the same files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin {

// Type codes of the sample entries. The sound codes are the ones the unpacker names ".wav" and
// ".mp3"; the others are made up and come out as hex extensions.
inline constexpr std::int32_t kSampleWavCode = 0x20;
inline constexpr std::int32_t kSampleMp3Code = 0x21;
inline constexpr std::int32_t kSampleTextureCode = 0x10;
inline constexpr std::int32_t kSampleAlphaTextureCode = 0x1A2;
inline constexpr std::int32_t kSampleModelCode = 0x30;
inline constexpr std::int32_t kSampleSmallModelCode = 0x31;

// The block in front of every texture and model payload:
//
//   offset  size  field
//   0       8     tag, zero-padded
//   8       4     header size (always kGameHeaderSize)
//   12      4     payload size
//   16      4     sum of the payload bytes, modulo 2^32
//   20      12    zeros
inline constexpr std::size_t kGameHeaderSize = 32;

// One silent MPEG-1 Layer III frame: 128 kbit/s, 44.1 kHz, joint stereo, no padding.
inline constexpr std::array<unsigned char, 4> kMp3FrameHeader = {0xFF, 0xFB, 0x90, 0x64};
inline constexpr std::size_t kMp3FrameSize = 417;

// Sine samples between -Volume and Volume, with a 5 ms fade at both ends so the tone starts and
// stops without a click.
std::vector<double> MakeTone(double Frequency, double Seconds, int SampleRate, double Volume);

// A mono PCM WAV file of the samples: 8 bits (unsigned) or 16 bits (signed) each. Samples
// outside -1..1 are clipped.
std::string MakeWav(const std::vector<double>& Samples, int SampleRate, int BitsPerSample);

// Frames of digital silence back to back, without any tag.
std::string MakeSilentMp3(int Frames);

enum class TPattern { Gradient, Checker };

// An uncompressed true-colour TGA file (image type 2) of 24 or 32 bits a pixel, top row first.
// The 32-bit image has an alpha channel that fades from opaque at the top to half at the bottom.
std::string MakeTga(int Width, int Height, int BitsPerPixel, TPattern Pattern);

// A triangle mesh; faces list vertex indices anticlockwise as seen from outside.
struct TMesh {
    std::string FName;
    std::vector<std::array<float, 3>> FVertices;
    std::vector<std::array<std::uint16_t, 3>> FFaces;
};

// A cube of edge Size centred on the origin: 8 vertices, 12 faces.
TMesh MakeCube(float Size);

// A square pyramid standing on the origin with its apex Height up the z axis: 5 vertices,
// 6 faces.
TMesh MakePyramid(float Size, float Height);

// A 3D Studio file holding the one mesh.
std::string Make3ds(const TMesh& Mesh);

// The payload behind a game header with the given tag (at most 8 characters are kept).
std::string WithGameHeader(std::string_view Tag, std::string Payload);

// Whole archives: "SND", "TEX" and "MDL", each with one empty record between its entries.
std::string SoundArchive();
std::string TextureArchive();
std::string ModelArchive();

struct TSampleArchive {
    std::string FFileName;
    std::string FBytes;
    std::int32_t FEntryCount;
};

// The three archives with the file names the game uses for them.
std::vector<TSampleArchive> MakeSampleArchives();

} // namespace quorvin
