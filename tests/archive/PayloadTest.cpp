// The payload behind the game's header: found at the first offset where a whole file of its format
// starts, whatever the header holds, and accepted by real readers of the format.

#include "archive/PayloadCut.h"
#include "archive/PayloadSearch.h"
#include "tools/samples/SampleFiles.h"

#include <array>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <cstring>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

namespace quorvin {
namespace {

// An entry in memory that counts the bytes read of it.
class TStringReader final : public TEntryReader {
public:
    explicit TStringReader(std::string Bytes) : FBytes(std::move(Bytes)) {}
    std::int64_t Size() const override { return std::ssize(FBytes); }
    std::int64_t ReadAt(std::int64_t At, std::span<std::byte> Into) override {
        const std::int64_t Count =
            std::clamp<std::int64_t>(Size() - At, 0, static_cast<std::int64_t>(Into.size()));
        std::memcpy(Into.data(), FBytes.data() + At, static_cast<std::size_t>(Count));
        FRead += Count;
        return Count;
    }
    std::int64_t BytesRead() const { return FRead; }

private:
    std::string FBytes;
    std::int64_t FRead = 0;
};

std::optional<std::int64_t> Find(TArchiveKind Kind, std::string Bytes) {
    TStringReader Reader(std::move(Bytes));
    const auto Payload = FindPayload(Kind, Reader);
    return Payload ? std::optional(Payload->Start) : std::nullopt;
}

// Bytes that vary along the header, and hold no payload of either format.
std::string Filler(std::size_t Length) {
    std::string Bytes;
    for (std::size_t i = 0; i < Length; ++i) {
        Bytes += static_cast<char>((i * 37 + 11) % 251);
    }
    return Bytes;
}

void AppendLE16(std::string& Out, std::uint32_t Value) {
    Out += static_cast<char>(Value & 0xFF);
    Out += static_cast<char>(Value >> 8);
}

void AppendLE32(std::string& Out, std::uint32_t Value) {
    AppendLE16(Out, Value & 0xFFFF);
    AppendLE16(Out, Value >> 16);
}

// A run-length encoded grey image (type 11), Width x 2: one run packet and one raw packet a row.
std::string MakeRleTga(int Width) {
    std::string Tga = {0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendLE16(Tga, static_cast<std::uint32_t>(Width));
    AppendLE16(Tga, 2);
    Tga += '\x08';
    Tga += '\x20';
    for (int Row = 0; Row < 2; ++Row) {
        Tga += static_cast<char>(0x80 | (Width / 2 - 1));
        Tga += '\x40';
        Tga += static_cast<char>(Width - Width / 2 - 1);
        for (int X = Width / 2; X < Width; ++X) {
            Tga += static_cast<char>(X * 4);
        }
    }
    return Tga;
}

std::string TgaFooter(std::uint32_t Extension) {
    std::string Footer;
    AppendLE32(Footer, Extension);
    AppendLE32(Footer, 0);
    Footer += "TRUEVISION-XFILE.";
    Footer += '\0';
    return Footer;
}

// The image stb_image reads from the bytes, as width x height x channels; "" when it refuses.
std::string StbSays(const std::string& Bytes) {
    int Width = 0, Height = 0, Channels = 0;
    stbi_uc* Pixels =
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(Bytes.data()),
                              static_cast<int>(Bytes.size()), &Width, &Height, &Channels, 0);
    if (Pixels == nullptr) {
        return "";
    }
    stbi_image_free(Pixels);
    return std::to_string(Width) + "x" + std::to_string(Height) + "x" + std::to_string(Channels);
}

// The vertices of the meshes assimp reads from the bytes; -1 when it refuses them.
int AssimpVertices(const std::string& Bytes) {
    Assimp::Importer Importer;
    const aiScene* Scene = Importer.ReadFileFromMemory(Bytes.data(), Bytes.size(), 0, "3ds");
    if (Scene == nullptr || Scene->mNumMeshes == 0) {
        return -1;
    }
    int Vertices = 0;
    for (unsigned i = 0; i < Scene->mNumMeshes; ++i) {
        Vertices += static_cast<int>(Scene->mMeshes[i]->mNumVertices);
    }
    return Vertices;
}

const std::string kTga = MakeTga(8, 4, 24, TPattern::Gradient);
const std::string kRleTga = MakeRleTga(6);
const std::string k3ds = Make3ds(MakeCube(1));

TEST(FindPayload, FindsEachFormatBehindHeadersOfEveryLength) {
    ASSERT_EQ(StbSays(kTga), "8x4x3");
    ASSERT_EQ(StbSays(kRleTga), "6x2x1");
    ASSERT_EQ(AssimpVertices(k3ds), 36);
    for (std::size_t Length = 0; Length <= 400; ++Length) {
        const std::string Header = Filler(Length);
        const auto At = static_cast<std::int64_t>(Length);
        EXPECT_EQ(Find(TArchiveKind::Texture, Header + kTga), At) << Length;
        EXPECT_EQ(Find(TArchiveKind::Texture, Header + kRleTga), At) << Length;
        EXPECT_EQ(Find(TArchiveKind::Texture, Header + kTga + TgaFooter(0)), At) << Length;
        EXPECT_EQ(Find(TArchiveKind::Model, Header + k3ds), At) << Length;
        EXPECT_EQ(Find(TArchiveKind::Sound, Header + kTga), std::nullopt) << Length;
    }
}

TEST(FindPayload, PassesOverFalseStarts) {
    // A TGA header of a 2 x 2 image, whose pixels would end long before the entry does.
    const std::string LooksLikeTga = MakeTga(2, 2, 24, TPattern::Gradient).substr(0, 18);
    // A main chunk whose length does not reach the entry's end, one with an unknown first
    // sub-chunk, and bare "MM" letters.
    std::string ShortChunk = "MM";
    AppendLE32(ShortChunk, 40);
    ShortChunk += k3ds.substr(6, 6);
    std::string UnknownFirst = "MM";
    AppendLE32(UnknownFirst, static_cast<std::uint32_t>(12 + 2 + 6 + k3ds.size()));
    UnknownFirst += "\x10\x00\x06\x00\x00\x00";
    const struct {
        const char* Name;
        TArchiveKind Kind;
        std::string Header;
        const std::string& Payload;
    } Cases[] = {
        {"tga header, wrong size", TArchiveKind::Texture, "abc" + LooksLikeTga + "xyz", kTga},
        {"tga header right before", TArchiveKind::Texture, LooksLikeTga, kTga},
        {"rle header, wrong size", TArchiveKind::Texture, MakeRleTga(4), kRleTga},
        {"MM, wrong length", TArchiveKind::Model, "MMMM" + ShortChunk, k3ds},
        {"MM, unknown sub-chunk", TArchiveKind::Model, UnknownFirst + "12", k3ds},
        {"a whole 3ds, then more", TArchiveKind::Model, k3ds, k3ds},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Find(Case.Kind, Case.Header + Case.Payload),
                  static_cast<std::int64_t>(Case.Header.size()))
            << Case.Name;
    }
}

TEST(FindPayload, FindsNoneWhereNoneIsWhole) {
    const struct {
        const char* Name;
        TArchiveKind Kind;
        std::string Bytes;
    } Cases[] = {
        {"empty", TArchiveKind::Texture, ""},
        {"filler", TArchiveKind::Texture, Filler(5000)},
        {"tga cut short", TArchiveKind::Texture, "hdr" + kTga.substr(0, kTga.size() - 1)},
        {"tga with a byte after it", TArchiveKind::Texture, "hdr" + kTga + "!"},
        {"rle cut short", TArchiveKind::Texture, kRleTga.substr(0, kRleTga.size() - 2)},
        {"footer's area outside the image", TArchiveKind::Texture, kTga + TgaFooter(99999)},
        {"3ds cut short", TArchiveKind::Model, "hdr" + k3ds.substr(0, k3ds.size() - 1)},
        {"3ds with a byte after it", TArchiveKind::Model, k3ds + "!"},
        {"payload beyond the search limit", TArchiveKind::Texture,
         Filler(static_cast<std::size_t>(kPayloadSearchLimit)) + kTga},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Find(Case.Kind, Case.Bytes), std::nullopt) << Case.Name;
    }
}

TEST(FindPayload, AllowsAMapOfNoEntriesBesidePixelsThatNeverLookAtIt) {
    // The header says a colour map of 24-bit entries follows, and gives it no entries.
    std::string TrueColour = kTga;
    TrueColour[1] = 1;
    TrueColour[7] = 24;
    std::string Mapped = {0, 1, 1, 0, 0, 0, 0, 24, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0, 0, 0};
    EXPECT_EQ(Find(TArchiveKind::Texture, "hdr" + TrueColour), 3);
    EXPECT_EQ(Find(TArchiveKind::Texture, "hdr" + Mapped), std::nullopt);
}

TEST(FindPayload, FindsAnImageBeforeTheAreasOfItsFooter) {
    const std::string Extension(495, '\0');
    const std::string Tga = kTga + Extension + TgaFooter(static_cast<std::uint32_t>(kTga.size()));
    ASSERT_EQ(StbSays(Tga), "8x4x3");
    EXPECT_EQ(Find(TArchiveKind::Texture, "header" + Tga), 6);
}

// The header of a run-length image: grey (type 11) for 8 bits, true colour (type 10) otherwise.
std::string RleHeader(std::uint8_t IdLength, std::uint8_t Bits, std::uint32_t Width,
                      std::uint32_t Height) {
    std::string Header = {
        static_cast<char>(IdLength), 0, Bits == 8 ? '\x0B' : '\x0A', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AppendLE16(Header, Width);
    AppendLE16(Header, Height);
    Header += static_cast<char>(Bits);
    Header += '\0';
    return Header;
}

// Raw packets of 128 pixels each, of PixelBytes bytes that are no image type.
std::string RawPackets(int Packets, int PixelBytes) {
    std::string Bytes;
    for (int i = 0; i < Packets; ++i) {
        Bytes += '\x7F';
        Bytes.append(static_cast<std::size_t>(128 * PixelBytes), '\x40');
    }
    return Bytes;
}

// Two headers whose image data begins at the same byte: the first one's image id holds the
// second. Their packets are one chain, each image waiting for its own number of pixels on it.
TEST(FindPayload, TellsImagesApartThatShareTheirPackets) {
    const std::string Packets = RawPackets(4, 1); // 512 pixels
    // Extension areas, 40 bytes, right after the packets; their offset counts from the image's
    // start.
    const auto Areas = [&](std::uint32_t ImageStart) {
        return std::string(40, '\0') +
               TgaFooter(static_cast<std::uint32_t>(36 + 2 + Packets.size()) - ImageStart);
    };
    const struct {
        const char* Name;
        std::uint32_t FirstHeight;  // of a width of 128
        std::uint32_t SecondHeight; // the same
        std::string Tail;
        std::optional<std::int64_t> Start;
    } Cases[] = {
        {"the first is whole", 4, 3, "", 0},
        {"the second is whole", 5, 4, "", 18},
        {"the second is whole, the first falls short", 3, 4, "", 18},
        {"both are whole", 4, 4, "", 0},
        {"neither is whole", 3, 5, "", std::nullopt},
        {"the first ends at its footer's areas", 4, 5, Areas(0), 0},
        {"the second ends at its footer's areas", 5, 4, Areas(18), 18},
        {"the footer is the first's, the second is whole", 3, 4, Areas(0), std::nullopt},
    };
    for (const auto& Case : Cases) {
        const std::string Entry = RleHeader(20, 8, 128, Case.FirstHeight) +
                                  RleHeader(2, 8, 128, Case.SecondHeight) + "id" + Packets +
                                  Case.Tail;
        EXPECT_EQ(Find(TArchiveKind::Texture, Entry), Case.Start) << Case.Name;
    }
}

// Two images whose packets begin apart and meet: the first image's data starts at byte 36, in the
// second one's image id; its first packet, raw, runs over the second image's first packet, a run
// of one pixel at byte 40, and both go on from byte 42 with a raw packet of 127 pixels.
TEST(FindPayload, FollowsImagesWhosePacketsMeet) {
    std::string Data = "\x04\x40\x40\x40"; // the second image's id; a raw packet of 5 pixels
    Data += "\x80\x40";                    // 40: a run of one pixel
    Data += '\x7E';                        // 42: a raw packet of 127 pixels
    Data.append(127, '\x40');
    const struct {
        std::uint32_t FirstWidth;  // its packets hold 5 + 127 pixels
        std::uint32_t SecondWidth; // its packets hold 1 + 127 pixels
        std::optional<std::int64_t> Start;
    } Cases[] = {
        {132, 128, 0},
        {133, 128, 18},
        {132, 129, 0},
        {131, 129, std::nullopt},
    };
    for (const auto& Case : Cases) {
        const std::string Entry =
            RleHeader(18, 8, Case.FirstWidth, 1) + RleHeader(4, 8, Case.SecondWidth, 1) + Data;
        EXPECT_EQ(Find(TArchiveKind::Texture, Entry), Case.Start)
            << Case.FirstWidth << " " << Case.SecondWidth;
    }
}

// Headers back to back, of every pixel size, of the largest image: each starts a chain of packets
// that runs to the entry's end. The image behind them is still found, and the entry is read
// about once, not once for every header.
TEST(FindPayload, ReadsAnEntryOfFalseStartsAboutOnce) {
    std::string FalseStarts;
    for (int i = 0; FalseStarts.size() < 32 * 1024; ++i) {
        FalseStarts += RleHeader(0, static_cast<std::uint8_t>(std::array{8, 16, 24, 32}[i % 4]),
                                 0xFFFF, 0xFFFF);
    }
    FalseStarts.resize(32 * 1024);
    const std::string Image = RleHeader(0, 8, 128, 512) + RawPackets(512, 1);
    TStringReader Reader(FalseStarts + Image);
    const auto Payload = FindPayload(TArchiveKind::Texture, Reader);
    ASSERT_TRUE(Payload.has_value());
    EXPECT_EQ(Payload->Start, std::ssize(FalseStarts));
    EXPECT_LT(Reader.BytesRead(), 3 * Reader.Size());
}

// Only the first bytes and the footer of an uncompressed image are read, whatever its size.
TEST(FindPayload, ReadsTheEntrysStartAndEndOnly) {
    TStringReader Reader(Filler(300) + MakeTga(1024, 512, 24, TPattern::Checker));
    const auto Payload = FindPayload(TArchiveKind::Texture, Reader);
    ASSERT_TRUE(Payload.has_value());
    EXPECT_EQ(Payload->Start, 300);
    EXPECT_EQ(Payload->Extension, ".tga");
    EXPECT_LT(Reader.BytesRead(), 8 * 1024);
}

TEST(FindPayload, CutsEverySampleEntryIntoAFileItsReadersOpen) {
    for (const auto& Archive : MakeSampleArchives()) {
        if (Archive.FFileName == "sound.pak") {
            continue;
        }
        const bool Texture = Archive.FFileName == "texture.pak";
        std::int32_t Count = 0;
        std::memcpy(&Count, Archive.FBytes.data() + 4, 4);
        for (std::int32_t i = 0; i < Count; ++i) {
            std::int32_t Fields[3];
            std::memcpy(Fields, Archive.FBytes.data() + 256 + 12 * i, sizeof Fields);
            if (Fields[1] == 0) {
                continue;
            }
            const std::string Entry = Archive.FBytes.substr(static_cast<std::size_t>(Fields[1]),
                                                            static_cast<std::size_t>(Fields[2]));
            const auto Start = Find(Texture ? TArchiveKind::Texture : TArchiveKind::Model, Entry);
            ASSERT_EQ(Start, static_cast<std::int64_t>(kGameHeaderSize)) << Archive.FFileName << i;
            const std::string Payload = Entry.substr(kGameHeaderSize);
            if (Texture) {
                EXPECT_NE(StbSays(Payload), "") << i;
            } else {
                EXPECT_GT(AssimpVertices(Payload), 0) << i;
            }
        }
    }
}

} // namespace
} // namespace quorvin
