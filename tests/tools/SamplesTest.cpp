// The sample archives, taken apart byte by byte: every entry must be a file that a player, an
// image viewer or a modeller would accept once the unpacker has written it out.

#include "tools/samples/SampleFiles.h"

#include <array>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin {
namespace {

// Little-endian, low byte first: bytes 34 12 give 0x1234. The casts keep a byte above 0x7F from
// being sign-extended where char is signed, and at() throws on a read past the end, which fails
// the test.
std::uint32_t ReadU16(std::string_view Bytes, std::size_t At) {
    return static_cast<unsigned char>(Bytes.at(At)) | static_cast<unsigned char>(Bytes.at(At + 1))
                                                          << 8;
}

// Two 16-bit halves, low one first; << binds tighter than |, so only the second half is shifted.
// Bytes 78 56 34 12 give 0x5678 | 0x1234 << 16 = 0x12345678.
std::uint32_t ReadU32(std::string_view Bytes, std::size_t At) {
    return ReadU16(Bytes, At) | ReadU16(Bytes, At + 2) << 16;
}

// FBytes points into the archive the entry was read from and owns nothing, so the tests keep that
// archive in a named string for as long as they use its entries.
struct TEntry {
    std::uint32_t FCode;
    std::string_view FBytes;
};

// The live entries of an archive, in table order; fails the test on a record pointing outside.
std::vector<TEntry> ReadEntries(std::string_view Archive) {
    std::vector<TEntry> Entries;
    const std::uint32_t Count = ReadU32(Archive, 4);
    for (std::uint32_t I = 0; I < Count; ++I) {
        // Records of 12 bytes (code, offset, size) start at byte 256, so record 2 is at 256 + 24 =
        // 280.
        const std::size_t At = 256 + 12 * I;
        const std::uint32_t Code = ReadU32(Archive, At);
        const std::uint32_t Offset = ReadU32(Archive, At + 4);
        const std::uint32_t Size = ReadU32(Archive, At + 8);
        // A zero in any of the three fields makes the record an empty one, which is left out of
        // the result.
        if (Code != 0 && Offset != 0 && Size != 0) {
            // The sum is made in std::size_t, so that with 64 bits a large offset and size can't
            // wrap round to a small number. ASSERT_LE can't be used in a function that returns a
            // value, so the run goes on: substr cuts an overlong entry short and throws if the
            // offset itself is past the end.
            EXPECT_LE(std::size_t{Offset} + Size, Archive.size()) << "record " << I;
            Entries.push_back({Code, Archive.substr(Offset, Size)});
        }
    }
    return Entries;
}

// The payload behind the game header, after checking the header's own fields.
std::string_view CheckGameHeader(std::string_view Entry) {
    EXPECT_GT(Entry.size(), kGameHeaderSize);
    const std::string_view Payload = Entry.substr(kGameHeaderSize);
    EXPECT_EQ(ReadU32(Entry, 8), kGameHeaderSize);
    EXPECT_EQ(ReadU32(Entry, 12), Payload.size());
    // The checksum is the plain sum of the payload's bytes taken as unsigned, modulo 2^32: FF 01
    // adds up to 0x100. Without the cast FF would count as -1 where char is signed.
    std::uint32_t Sum = 0;
    for (const char Byte : Payload) {
        Sum += static_cast<unsigned char>(Byte);
    }
    EXPECT_EQ(ReadU32(Entry, 16), Sum);
    return Payload;
}

// Checks a WAV file's chunk sizes against its length; returns its bits per sample.
std::uint32_t CheckWav(std::string_view Wav) {
    EXPECT_EQ(Wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of the "RIFF" mark and of the size field itself.
    EXPECT_EQ(ReadU32(Wav, 4), Wav.size() - 8);
    EXPECT_EQ(Wav.substr(8, 4), "WAVE");
    EXPECT_EQ(Wav.substr(12, 4), "fmt ");
    // A format chunk of exactly 16 bytes ends at 20 + 16 = 36, which is what lets the data chunk
    // be looked for at a fixed place below.
    EXPECT_EQ(ReadU32(Wav, 16), 16u);
    EXPECT_EQ(ReadU16(Wav, 20), 1u); // PCM
    const std::uint32_t Channels = ReadU16(Wav, 22);
    const std::uint32_t Rate = ReadU32(Wav, 24);
    const std::uint32_t BlockAlign = ReadU16(Wav, 32);
    const std::uint32_t Bits = ReadU16(Wav, 34);
    EXPECT_EQ(BlockAlign, Channels * Bits / 8);
    EXPECT_EQ(ReadU32(Wav, 28), Rate * BlockAlign);
    EXPECT_EQ(Wav.substr(36, 4), "data");
    const std::uint32_t DataSize = ReadU32(Wav, 40);
    // 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header. With 3 bytes
    // of data the file is 44 + 3 + 1 = 48 long.
    EXPECT_EQ(44 + DataSize + DataSize % 2, Wav.size());
    EXPECT_EQ(DataSize % BlockAlign, 0u);
    return Bits;
}

TEST(SamplesTest, ArchivesHaveSignatureCountAndAGap) {
    const std::map<std::string, std::string> Signatures = {
        {"sound.pak", "SND"}, {"texture.pak", "TEX"}, {"models.pak", "MDL"}};
    const auto Archives = MakeSampleArchives();
    ASSERT_EQ(Archives.size(), Signatures.size());
    for (const auto& Archive : Archives) {
        SCOPED_TRACE(Archive.FFileName);
        const std::string_view Bytes = Archive.FBytes;
        ASSERT_EQ(Signatures.count(Archive.FFileName), 1u);
        EXPECT_EQ(Bytes.substr(0, 3), Signatures.at(Archive.FFileName));
        const std::uint32_t Count = ReadU32(Bytes, 4);
        EXPECT_EQ(Count, static_cast<std::uint32_t>(Archive.FEntryCount));
        ASSERT_GE(Bytes.size(), 256 + 12 * Count);

        // Exactly one empty record, with live entries on both sides of it.
        const auto Entries = ReadEntries(Bytes);
        ASSERT_EQ(Entries.size() + 1, Count);
        ASSERT_GE(Entries.size(), 2u);
        // A live entry's code is never 0, so an empty record with code 0 in the first or last
        // place would not match here.
        EXPECT_EQ(ReadU32(Bytes, 256), Entries.front().FCode);
        EXPECT_EQ(ReadU32(Bytes, 256 + 12 * (Count - 1)), Entries.back().FCode);
        for (const auto& Entry : Entries) {
            // The entries are views into the same bytes, so the difference of the pointers is the
            // entry's offset: no entry may overlap the record table.
            EXPECT_GE(static_cast<std::size_t>(Entry.FBytes.data() - Bytes.data()),
                      256 + 12 * Count);
        }
    }
    // Building an archive a second time must give the same bytes, and the order of the list is
    // fixed.
    EXPECT_EQ(Archives[0].FBytes, SoundArchive());
    EXPECT_EQ(Archives[1].FBytes, TextureArchive());
    EXPECT_EQ(Archives[2].FBytes, ModelArchive());
}

TEST(SamplesTest, WavChunkSizesMatchTheFile) {
    const std::string Archive = SoundArchive();
    // A multiset, so that a second file of either depth fails the comparison as well.
    std::multiset<std::uint32_t> Bits;
    for (const auto& Entry : ReadEntries(Archive)) {
        if (Entry.FCode == kSampleWavCode) {
            Bits.insert(CheckWav(Entry.FBytes));
        }
    }
    EXPECT_EQ(Bits, (std::multiset<std::uint32_t>{8, 16}));

    // An odd data size gets a pad byte that the RIFF size counts and the data size does not.
    const std::string Odd = MakeWav({0.0, 1.0, -1.0}, 8000, 8);
    EXPECT_EQ(CheckWav(Odd), 8u);
    EXPECT_EQ(ReadU32(Odd, 40), 3u);
    // 8-bit samples are unsigned around 0x80 and scaled by 127, so -1.0 is stored as 0x01 and not
    // as 0x00.
    EXPECT_EQ(Odd.substr(44, 3), "\x80\xFF\x01");
}

TEST(SamplesTest, Mp3FramesFollowEachOther) {
    const std::string Archive = SoundArchive();
    const auto Entries = ReadEntries(Archive);
    std::vector<std::string_view> Mp3s;
    for (const auto& Entry : Entries) {
        if (Entry.FCode == kSampleMp3Code) {
            Mp3s.push_back(Entry.FBytes);
        }
    }
    ASSERT_EQ(Mp3s.size(), 1u);
    const std::string_view Mp3 = Mp3s.front();

    // The frame length the header itself gives: MPEG-1 Layer III, 144 * bit rate / sample rate.
    const std::array<std::uint32_t, 15> KbitRates = {0,   32,  40,  48,  56,  64,  80, 96,
                                                     112, 128, 160, 192, 224, 256, 320};
    const std::array<std::uint32_t, 3> SampleRates = {44100, 48000, 32000};
    const auto Header = static_cast<unsigned char>(Mp3.at(2));
    // Both checks keep the indices inside the tables: 15 has no bit rate and 3 no sample rate.
    ASSERT_LT(Header >> 4, 15);
    ASSERT_LT((Header >> 2) & 3, 3);
    // For a third byte of 0x90 the indices are 9 and 0 and the padding bit is clear: 144 * 128000
    // / 44100 = 417, rounded down. A set padding bit adds one byte.
    const std::size_t FrameSize =
        144 * KbitRates[Header >> 4] * 1000 / SampleRates[(Header >> 2) & 3] + ((Header >> 1) & 1);
    // Rate index 0 would give a size of 0 or 1; stopping here keeps the divisions, the loop's step
    // and FrameSize - 4 below valid.
    ASSERT_GT(FrameSize, 4u);

    EXPECT_EQ(Mp3.size() % FrameSize, 0u);
    // A frame holds 1152 samples, so 24 of them last a little over 0.6 seconds at 44100 Hz.
    EXPECT_GE(Mp3.size() / FrameSize, 24u);
    for (std::size_t At = 0; At < Mp3.size(); At += FrameSize) {
        EXPECT_EQ(Mp3.substr(At, 4), "\xFF\xFB\x90\x64") << "frame at " << At;
        EXPECT_EQ(Mp3.substr(At + 4, FrameSize - 4), std::string(FrameSize - 4, '\0'));
    }
    EXPECT_EQ(MakeSilentMp3(3).size(), 3 * FrameSize);
}

TEST(SamplesTest, TgaHeadersMatchThePixelData) {
    const std::string Archive = TextureArchive();
    std::set<std::uint32_t> Codes;
    std::set<std::uint32_t> Depths;
    for (const auto& Entry : ReadEntries(Archive)) {
        Codes.insert(Entry.FCode);
        const std::string_view Tga = CheckGameHeader(Entry.FBytes);
        ASSERT_GE(Tga.size(), 18u);
        EXPECT_EQ(Tga[1], 0); // no colour map
        EXPECT_EQ(Tga[2], 2); // uncompressed true colour
        const std::uint32_t IdLength = static_cast<unsigned char>(Tga[0]);
        const std::uint32_t Width = ReadU16(Tga, 12);
        const std::uint32_t Height = ReadU16(Tga, 14);
        const std::uint32_t Depth = static_cast<unsigned char>(Tga[16]);
        const std::uint32_t AlphaBits = Tga[17] & 0x0F;
        EXPECT_GT(Width * Height, 0u);
        // Equality leaves no room for a footer or stray bytes: a 4 x 2 image of 24 bits without an
        // id takes 18 + 24 = 42 bytes.
        EXPECT_EQ(18 + IdLength + Width * Height * Depth / 8, Tga.size());
        EXPECT_EQ(AlphaBits, Depth == 32 ? 8u : 0u);
        Depths.insert(Depth);
    }
    EXPECT_GE(Codes.size(), 2u);
    EXPECT_EQ(Depths, (std::set<std::uint32_t>{24, 32}));
}

// Filled by WalkChunks, which adds to the lists and overwrites the name, so it describes one mesh
// only if the model holds one. FFaces index FVertices in file order.
struct TReadMesh {
    std::string FName;
    std::vector<std::array<float, 3>> FVertices;
    std::vector<std::array<std::uint32_t, 3>> FFaces;
};

// Checks that the chunks fill Bytes exactly, going into the container chunks, and collects the
// mesh they describe.
void WalkChunks(std::string_view Bytes, TReadMesh& Mesh) {
    while (!Bytes.empty()) {
        ASSERT_GE(Bytes.size(), 6u);
        const std::uint32_t Id = ReadU16(Bytes, 0);
        const std::uint32_t Length = ReadU32(Bytes, 2);
        // The length includes the chunk's own 6-byte header. A smaller one would make Length - 6
        // wrap, and a length of 0 would keep the loop on the same chunk for ever.
        ASSERT_GE(Length, 6u);
        ASSERT_LE(Length, Bytes.size()) << "chunk " << std::hex << Id;
        const std::string_view Body = Bytes.substr(6, Length - 6);
        if (Id == 0x4D4D || Id == 0x3D3D || Id == 0x4100) {
            // A failed ASSERT leaves only the call it is in; the wrapper makes the outer calls
            // stop too.
            ASSERT_NO_FATAL_FAILURE(WalkChunks(Body, Mesh));
        } else if (Id == 0x4000) {
            // The object's name, ended by a zero byte, comes before its nested chunks, so the walk
            // goes on just behind that byte.
            const std::size_t End = Body.find('\0');
            ASSERT_NE(End, std::string_view::npos);
            Mesh.FName = Body.substr(0, End);
            ASSERT_NO_FATAL_FAILURE(WalkChunks(Body.substr(End + 1), Mesh));
        } else if (Id == 0x4110) {
            const std::uint32_t Count = ReadU16(Body, 0);
            ASSERT_EQ(Body.size(), 2 + 12 * Count);
            for (std::uint32_t I = 0; I < Count; ++I) {
                auto& Vertex = Mesh.FVertices.emplace_back();
                for (std::uint32_t Axis = 0; Axis < 3; ++Axis) {
                    // The stored bits are taken over as they are: 0x3F800000 becomes 1.0. The Y of
                    // vertex 1 is at 2 + 12 + 4 = 18.
                    Vertex[Axis] = std::bit_cast<float>(ReadU32(Body, 2 + 12 * I + 4 * Axis));
                }
            }
        } else if (Id == 0x4120) {
            const std::uint32_t Count = ReadU16(Body, 0);
            // A face takes 8 bytes: three vertex indices and a 16-bit word that is not read here.
            // The exact size also rules out chunks nested behind the faces.
            ASSERT_EQ(Body.size(), 2 + 8 * Count);
            for (std::uint32_t I = 0; I < Count; ++I) {
                const std::size_t At = 2 + 8 * I;
                Mesh.FFaces.push_back(
                    {ReadU16(Body, At), ReadU16(Body, At + 2), ReadU16(Body, At + 4)});
            }
        }
        // Chunks with other ids are stepped over by their length, unread.
        Bytes.remove_prefix(Length);
    }
}

TEST(SamplesTest, ModelChunksNestAndCountsAgree) {
    const std::string Archive = ModelArchive();
    const auto Entries = ReadEntries(Archive);
    ASSERT_EQ(Entries.size(), 2u);
    EXPECT_NE(Entries[0].FCode, Entries[1].FCode);
    for (const auto& Entry : Entries) {
        const std::string_view Model = CheckGameHeader(Entry.FBytes);
        ASSERT_GE(Model.size(), 6u);
        EXPECT_EQ(ReadU16(Model, 0), 0x4D4Du);
        // The outermost chunk must span the whole payload, with nothing behind it.
        EXPECT_EQ(ReadU32(Model, 2), Model.size());

        TReadMesh Mesh;
        ASSERT_NO_FATAL_FAILURE(WalkChunks(Model, Mesh));
        SCOPED_TRACE(Mesh.FName);
        EXPECT_FALSE(Mesh.FName.empty());
        // Four vertices and four faces are the least a closed solid can have, a tetrahedron.
        ASSERT_GE(Mesh.FVertices.size(), 4u);
        ASSERT_GE(Mesh.FFaces.size(), 4u);

        // Both meshes are convex, so every face must turn away from the mean of the vertices.
        std::array<float, 3> Centre = {};
        for (const auto& Vertex : Mesh.FVertices) {
            for (int Axis = 0; Axis < 3; ++Axis) {
                Centre[Axis] += Vertex[Axis] / static_cast<float>(Mesh.FVertices.size());
            }
        }
        for (const auto& Face : Mesh.FFaces) {
            for (const std::uint32_t Index : Face) {
                // Checked before the corners are fetched, as operator[] does not check its index.
                ASSERT_LT(Index, Mesh.FVertices.size());
            }
            const auto& A = Mesh.FVertices[Face[0]];
            const auto& B = Mesh.FVertices[Face[1]];
            const auto& C = Mesh.FVertices[Face[2]];
            const std::array<float, 3> U = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
            const std::array<float, 3> V = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
            // The cross product U x V, whose direction follows the order of the corners: (0,0,0),
            // (1,0,0), (0,1,0) give (0,0,1), and swapping two corners turns it round.
            const std::array<float, 3> Normal = {
                U[1] * V[2] - U[2] * V[1], U[2] * V[0] - U[0] * V[2], U[0] * V[1] - U[1] * V[0]};
            float Outward = 0;
            for (int Axis = 0; Axis < 3; ++Axis) {
                // The dot product of the normal with the way from the centre to the middle of the
                // face. If the fourth corner of that example's solid is (0,0,-1), the centre's z
                // is -0.25 and the sum is 1 * (0 + 0.25), which is outward. A face whose normal is
                // zero gives 0 and fails too.
                Outward += Normal[Axis] * ((A[Axis] + B[Axis] + C[Axis]) / 3 - Centre[Axis]);
            }
            EXPECT_GT(Outward, 0) << "face " << Face[0] << " " << Face[1] << " " << Face[2];
        }
    }
}

} // namespace
} // namespace quorvin
