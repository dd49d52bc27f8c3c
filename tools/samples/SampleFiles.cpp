/*
 * Builds small sound, image and model files in memory, byte by byte, and packs them into three
 * archives. The little-endian appenders and chunk wrappers form the base. The format makers use
 * them to return whole files as strings, WithGameHeader puts a block in front of the textures and
 * models, and the archive functions hand the results to TPakBuilder. Nested chunks are built from
 * the inside out, because each length stands before the body it measures. No state is shared:
 * every function works from its arguments and constants alone.
 */
#include "tools/samples/SampleFiles.h"

#include "tools/PakBuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace quorvin {

namespace {

// Writes the low byte first by shifting, so the result doesn't depend on the byte order of the
// machine: 0x3D3E becomes 3E 3D.
void AppendLE16(std::string& Out, std::uint16_t Value) {
    Out += static_cast<char>(Value & 0xFF);
    Out += static_cast<char>(Value >> 8);
}

// Shifts of 0, 8, 16 and 24 give the bytes from lowest to highest: 22050 is 0x5622 and becomes 22
// 56 00 00.
void AppendLE32(std::string& Out, std::uint32_t Value) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
        Out += static_cast<char>((Value >> Shift) & 0xFF);
    }
}

// Stores the bit pattern, not the rounded number: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
void AppendFloat(std::string& Out, float Value) {
    AppendLE32(Out, std::bit_cast<std::uint32_t>(Value));
}

// A RIFF chunk: four-character id, body size, body, and a pad byte when the size is odd.
std::string MakeRiffChunk(std::string_view Id, std::string_view Body) {
    std::string Chunk(Id);
    // The size leaves out both the 8 header bytes and the pad byte: a 5-byte body is recorded as 5
    // but takes up 14 bytes.
    AppendLE32(Chunk, static_cast<std::uint32_t>(Body.size()));
    Chunk += Body;
    if (Body.size() % 2 != 0) {
        Chunk += '\0';
    }
    return Chunk;
}

// A 3D Studio chunk: id, then a length that counts the 6 header bytes as well.
std::string Make3dsChunk(std::uint16_t Id, std::string_view Body) {
    std::string Chunk;
    AppendLE16(Chunk, Id);
    // A 4-byte body gives a length of 10: 2 for the id, 4 for the length itself, 4 for the body.
    AppendLE32(Chunk, static_cast<std::uint32_t>(Body.size() + 6));
    Chunk += Body;
    return Chunk;
}

// 0..255 along a run of Count steps.
std::uint8_t Ramp(int Step, int Count) {
    // Multiplies before dividing, so the integer division loses little: step 32 of 64 is 8160 / 63
    // = 129. The last step gives exactly 255, and a run of one step gives 0 instead of dividing by
    // zero.
    return static_cast<std::uint8_t>(Count > 1 ? Step * 255 / (Count - 1) : 0);
}

} // namespace

std::vector<double> MakeTone(double Frequency, double Seconds, int SampleRate, double Volume) {
    // Rounded to whole samples: 0.25 s at 11025 Hz is 2756.25, which gives 2756.
    const auto Count = static_cast<std::size_t>(std::lround(Seconds * SampleRate));
    const double Fade = 0.005 * SampleRate;
    std::vector<double> Samples(Count);
    for (std::size_t I = 0; I < Count; ++I) {
        const double Edge = static_cast<double>(std::min(I, Count - 1 - I));
        // At 22050 Hz the fade is 110.25 samples long, so the first and last samples have gain 0
        // and full volume starts 111 samples in.
        const double Gain = std::min(1.0, Edge / Fade);
        Samples[I] =
            Volume * Gain *
            std::sin(2 * std::numbers::pi * Frequency * static_cast<double>(I) / SampleRate);
    }
    return Samples;
}

std::string MakeWav(const std::vector<double>& Samples, int SampleRate, int BitsPerSample) {
    // With one channel, a block is a single sample: 2 bytes at 16 bits, 1 byte at 8. The byte rate
    // below follows from it, 22050 * 2 = 44100.
    const int BlockAlign = BitsPerSample / 8;
    std::string Format;
    AppendLE16(Format, 1); // PCM
    AppendLE16(Format, 1); // mono
    AppendLE32(Format, static_cast<std::uint32_t>(SampleRate));
    AppendLE32(Format, static_cast<std::uint32_t>(SampleRate * BlockAlign));
    AppendLE16(Format, static_cast<std::uint16_t>(BlockAlign));
    AppendLE16(Format, static_cast<std::uint16_t>(BitsPerSample));

    std::string Data;
    for (const double Sample : Samples) {
        const double Clipped = std::clamp(Sample, -1.0, 1.0);
        if (BitsPerSample == 8) {
            // Eight-bit samples are unsigned around 128: -1 gives 1, 0 gives 128 and 1 gives 255.
            Data += static_cast<char>(128 + std::lround(Clipped * 127));
        } else {
            // The cast wraps negative values into two's complement: -1 gives -32767, stored as
            // 0x8001. One scale serves both signs, so silence stays at exactly 0.
            AppendLE16(Data, static_cast<std::uint16_t>(std::lround(Clipped * 32767)));
        }
    }

    // "WAVE" is a bare four-byte form type with no size of its own. The format chunk takes 24
    // bytes, so the samples start at byte 12 + 24 + 8 = 44 of the file.
    const std::string Body = "WAVE" + MakeRiffChunk("fmt ", Format) + MakeRiffChunk("data", Data);
    return MakeRiffChunk("RIFF", Body);
}

std::string MakeSilentMp3(int Frames) {
    // The frame length follows from the header's bit rate and sample rate: 144 * 128000 / 44100,
    // rounded down, is 417. After the 4 header bytes all is zero, so the frame carries no audio
    // data and decodes to silence.
    std::string Frame(kMp3FrameSize, '\0');
    std::copy(kMp3FrameHeader.begin(), kMp3FrameHeader.end(), Frame.begin());
    std::string Mp3;
    for (int I = 0; I < Frames; ++I) {
        Mp3 += Frame;
    }
    return Mp3;
}

std::string MakeTga(int Width, int Height, int BitsPerPixel, TPattern Pattern) {
    const bool HasAlpha = BitsPerPixel == 32;
    std::string Tga;
    Tga += '\0';         // no image id
    Tga += '\0';         // no colour map
    Tga += '\2';         // uncompressed true colour
    Tga.append(5, '\0'); // colour map: first index, length, entry bits
    AppendLE16(Tga, 0);  // x origin
    AppendLE16(Tga, 0);  // y origin
    AppendLE16(Tga, static_cast<std::uint16_t>(Width));
    AppendLE16(Tga, static_cast<std::uint16_t>(Height));
    Tga += static_cast<char>(BitsPerPixel);
    // Bit 0x20 puts the first row at the top, matching the loop below; without it a reader would
    // show the image upside down. A 32-bit image gets 0x28. This byte ends the 18-byte header.
    Tga += static_cast<char>(0x20 | (HasAlpha ? 8 : 0)); // top row first, alpha bits

    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            // The gradient's colours, which the checker pattern replaces: red grows to the right,
            // green grows downwards, blue stays the same.
            std::uint8_t Red = Ramp(X, Width);
            std::uint8_t Green = Ramp(Y, Height);
            std::uint8_t Blue = 160;
            if (Pattern == TPattern::Checker) {
                // Squares are 8 pixels wide: pixel (8, 0) gives 1 + 0, which is odd and so dark,
                // while (8, 8) gives 2 and is light.
                const bool Light = (X / 8 + Y / 8) % 2 == 0;
                Red = Light ? 235 : 40;
                Green = Light ? 200 : 60;
                // X + Y is at most Width + Height - 2, the last step of a run of this length, so
                // the ramp stays within 0..255.
                Blue = Light ? 120 : Ramp(X + Y, Width + Height - 1);
            }
            // TGA stores a pixel as blue, green, red, then alpha.
            Tga += static_cast<char>(Blue);
            Tga += static_cast<char>(Green);
            Tga += static_cast<char>(Red);
            if (HasAlpha) {
                // The top row gets 255, the bottom row 255 - 127 = 128.
                Tga += static_cast<char>(255 - Ramp(Y, Height) / 2);
            }
        }
    }
    return Tga;
}

TMesh MakeCube(float Size) {
    const float H = Size / 2;
    // Vertices 0 to 3 are the corners at z = -H, and 4 to 7 the same corners at z = H. Each pair
    // of faces makes one side. The bottom runs 0, 2, 1 and the top 4, 5, 6, because opposite sides
    // must turn in opposite directions to face outwards.
    return {"Cube",
            {{-H, -H, -H},
             {H, -H, -H},
             {H, H, -H},
             {-H, H, -H},
             {-H, -H, H},
             {H, -H, H},
             {H, H, H},
             {-H, H, H}},
            {{0, 2, 1},
             {0, 3, 2},
             {4, 5, 6},
             {4, 6, 7},
             {0, 1, 5},
             {0, 5, 4},
             {1, 2, 6},
             {1, 6, 5},
             {2, 3, 7},
             {2, 7, 6},
             {3, 0, 4},
             {3, 4, 7}}};
}

TMesh MakePyramid(float Size, float Height) {
    const float H = Size / 2;
    // Vertex 4 is the apex. The first two faces make the base, wound to face down, and the other
    // four each join one base edge to the apex.
    return {"Pyramid",
            {{-H, -H, 0}, {H, -H, 0}, {H, H, 0}, {-H, H, 0}, {0, 0, Height}},
            {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}};
}

std::string Make3ds(const TMesh& Mesh) {
    std::string Vertices;
    // Both counts and the face indices are 16 bits wide, so a mesh has to stay within 65535
    // vertices and 65535 faces.
    AppendLE16(Vertices, static_cast<std::uint16_t>(Mesh.FVertices.size()));
    for (const auto& Vertex : Mesh.FVertices) {
        for (const float Coordinate : Vertex) {
            AppendFloat(Vertices, Coordinate);
        }
    }

    std::string Faces;
    AppendLE16(Faces, static_cast<std::uint16_t>(Mesh.FFaces.size()));
    for (const auto& Face : Mesh.FFaces) {
        for (const std::uint16_t Index : Face) {
            AppendLE16(Faces, Index);
        }
        AppendLE16(Faces, 0x0007); // all three edges visible
    }

    std::string Version;
    AppendLE32(Version, 3);

    const std::string TriMesh =
        Make3dsChunk(0x4100, Make3dsChunk(0x4110, Vertices) + Make3dsChunk(0x4120, Faces));
    // The zero byte ends the name, and the mesh chunk starts right after it. For the cube, the
    // vertex and face chunks are 104 bytes each, the mesh chunk 214, this one 5 + 214 + 6 = 225,
    // and the whole file 257.
    const std::string Object = Make3dsChunk(0x4000, Mesh.FName + '\0' + TriMesh);
    const std::string Editor = Make3dsChunk(0x3D3D, Make3dsChunk(0x3D3E, Version) + Object);
    return Make3dsChunk(0x4D4D, Make3dsChunk(0x0002, Version) + Editor);
}

std::string WithGameHeader(std::string_view Tag, std::string Payload) {
    std::string Header(Tag.substr(0, 8));
    // Fills a short tag up to 8 bytes so that the header size lands at offset 8: "QVTEX" gets
    // three zeros.
    Header.resize(8, '\0');
    AppendLE32(Header, static_cast<std::uint32_t>(kGameHeaderSize));
    AppendLE32(Header, static_cast<std::uint32_t>(Payload.size()));
    std::uint32_t Sum = 0;
    for (const char Byte : Payload) {
        // The cast keeps bytes from 0x80 up positive; where char is signed they would otherwise
        // lower the sum.
        Sum += static_cast<unsigned char>(Byte);
    }
    AppendLE32(Header, Sum);
    // The fields end at byte 20; zeros fill the block to its full size, so the payload starts at
    // offset 32.
    Header.resize(kGameHeaderSize, '\0');
    return Header + Payload;
}

std::string SoundArchive() {
    // MakeTone and MakeWav must get the same sample rate, or the pitch and length change. The
    // first sound has 6615 samples, 13274 bytes as a file.
    return TPakBuilder("SND")
        .Entry(kSampleWavCode, MakeWav(MakeTone(440, 0.3, 22050, 0.5), 22050, 16))
        .Entry(kSampleWavCode, MakeWav(MakeTone(660, 0.25, 11025, 0.6), 11025, 8))
        .Empty()
        .Entry(kSampleMp3Code, MakeSilentMp3(38))
        .Build();
}

std::string TextureArchive() {
    return TPakBuilder("TEX")
        .Entry(kSampleTextureCode, WithGameHeader("QVTEX", MakeTga(64, 64, 24, TPattern::Gradient)))
        .Entry(kSampleTextureCode, WithGameHeader("QVTEX", MakeTga(32, 16, 24, TPattern::Checker)))
        .Empty()
        .Entry(kSampleAlphaTextureCode,
               WithGameHeader("QVTEXA", MakeTga(64, 64, 32, TPattern::Checker)))
        .Build();
}

std::string ModelArchive() {
    return TPakBuilder("MDL")
        .Entry(kSampleModelCode, WithGameHeader("QVMESH", Make3ds(MakeCube(2))))
        .Empty()
        .Entry(kSampleSmallModelCode, WithGameHeader("QVMESH", Make3ds(MakePyramid(1, 1.5f))))
        .Build();
}

std::vector<TSampleArchive> MakeSampleArchives() {
    std::vector<TSampleArchive> Archives = {{"sound.pak", SoundArchive(), 0},
                                            {"texture.pak", TextureArchive(), 0},
                                            {"models.pak", ModelArchive(), 0}};
    for (auto& Archive : Archives) {
        std::uint32_t Count = 0;
        // Reads the entry count back from bytes 4 to 7 of the finished archive, highest byte
        // first, so the number reported is the one stored: 04 00 00 00 gives 4. The archive must
        // be at least 8 bytes long.
        for (int I = 3; I >= 0; --I) {
            Count = Count << 8 | static_cast<unsigned char>(Archive.FBytes[4 + I]);
        }
        Archive.FEntryCount = static_cast<std::int32_t>(Count);
    }
    return Archives;
}

} // namespace quorvin
