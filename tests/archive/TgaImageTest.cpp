// The pixels of TGA images: read in every kind and layout, written back in the kind they came in,
// refused where a kind cannot hold them, and given to a PNG in the smallest format.

#include "archive/TgaImage.h"

#include "archive/TEntryReader.h"
#include "archive/TgaCheck.h"
#include "tests/support/TgaFixtures.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace quorvin {
namespace {

using namespace std::string_literals;

using test::AsBytes;
using test::AsString;
using test::EveryTgaKind;
using test::ExpectedRgba;
using test::MakeTgaFile;
using test::MakeTgaPicture;
using test::TTgaPackets;
using test::TTgaPicture;

// Sizes that catch faults of row order and direction: a single pixel, a single column, a single
// row, and rows longer than two packets can hold.
const struct {
    // A packet holds at most 128 pixels, so a row of 261 needs at least three: 128 + 128 + 5.
    std::uint16_t Width;
    std::uint16_t Height;
} kSizes[] = {{1, 1}, {1, 3}, {5, 1}, {7, 4}, {261, 3}};

// Adds the header fields that do not touch the pixels, so that the tests also see them read and
// written. The 9 bytes of id move everything behind the header, and 0x1234 has two different
// bytes, which shows up a swapped byte order.
TTgaPicture PictureOf(const TTgaKind& Kind, std::uint16_t Width, std::uint16_t Height) {
    TTgaPicture Picture = MakeTgaPicture(Kind, Width, Height);
    Picture.Id = "texture 7";
    Picture.XOrigin = 3;
    Picture.YOrigin = 0x1234;
    return Picture;
}

std::string SizeName(std::uint16_t Width, std::uint16_t Height) {
    return std::to_string(Width) + " x " + std::to_string(Height);
}

// "" when the images are the same, otherwise where they first differ.
std::string Difference(const std::vector<std::uint8_t>& Got,
                       const std::vector<std::uint8_t>& Expected) {
    // The sizes are compared first because the loop below indexes both vectors by the length of
    // Got.
    if (Got.size() != Expected.size()) {
        return "size " + std::to_string(Got.size()) + ", not " + std::to_string(Expected.size());
    }
    for (std::size_t i = 0; i < Got.size(); ++i) {
        if (Got[i] != Expected[i]) {
            // Both vectors are RGBA, four bytes a pixel, so byte 6 is reported as pixel 1, channel
            // 2, its blue.
            return "pixel " + std::to_string(i / 4) + ", channel " + std::to_string(i % 4) + ": " +
                   std::to_string(Got[i]) + ", not " + std::to_string(Expected[i]);
        }
    }
    return "";
}

// The text of the TTgaError that Make throws; "" when it throws none.
template <class TMake> std::string TgaErrorOf(TMake&& Make) {
    // Only a TTgaError is turned into text. Any other exception leaves this function and fails the
    // test that called it, so a refusal of the wrong type cannot pass for an expected one.
    try {
        Make();
    } catch (const TTgaError& Error) {
        return Error.what();
    }
    return "";
}

// The refusal of the walk a listing makes over the file, as an entry; "" when it finds none.
std::string StreamedRefusal(const std::string& File) {
    // The same bytes go through CheckTga by way of an entry reader, not through DecodeTga. Tests
    // compare the two texts to hold both readers to the same rules.
    TMemoryEntryReader Entry(AsBytes(File));
    return TgaErrorOf([&] { CheckTga(Entry, 0); });
}

// The image serves both as the model, which gives the kind, id, origins and map, and as the source
// of the size and pixels.
std::string Reencoded(const TTgaImage& Image) {
    return AsString(EncodeTga(Image, Image.Width, Image.Height, Image.Rgba));
}

TEST(DecodeTga, ReadsEveryKindInEveryLayoutAsItsPixelsShowIt) {
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        for (const auto& Size : kSizes) {
            const TTgaPicture Picture = PictureOf(Kind, Size.Width, Size.Height);
            for (const TTgaPackets Packets :
                 {TTgaPackets::ByRow, TTgaPackets::AcrossRows, TTgaPackets::OneEach}) {
                const std::string Case = Name + ", " + SizeName(Size.Width, Size.Height) +
                                         ", packets " + std::to_string(static_cast<int>(Packets));
                const std::string File = MakeTgaFile(Picture, Packets);
                const TTgaImage Image = DecodeTga(AsBytes(File));
                EXPECT_EQ(Image.Kind, Kind) << Case;
                EXPECT_EQ(Image.Width, Size.Width) << Case;
                EXPECT_EQ(Image.Height, Size.Height) << Case;
                EXPECT_EQ(AsString(Image.Id), Picture.Id) << Case;
                EXPECT_EQ(Image.XOrigin, 3) << Case;
                EXPECT_EQ(Image.YOrigin, 0x1234) << Case;
                // The map lies right behind the 18 header bytes and the id. Its entries take whole
                // bytes, so those of 15 bits take (15 + 7) / 8 = 2. Without a map the length is 0
                // and an empty map is expected.
                const std::size_t MapSize = Kind.MapLength * ((Kind.MapBits + 7u) / 8);
                EXPECT_EQ(AsString(Image.Map), File.substr(18 + Picture.Id.size(), MapSize))
                    << Case;
                // ExpectedRgba works from the picture and not from the file, so the row order,
                // direction and packing of the file must all be undone by the decoder for the two
                // to agree.
                EXPECT_EQ(Difference(Image.Rgba, ExpectedRgba(Picture)), "") << Case;
            }
        }
    }
}

// Two bytes, little-endian.
std::string LE16(std::uint32_t Value) {
    return {static_cast<char>(Value & 0xFF), static_cast<char>(Value >> 8)};
}

// A header of no id.
std::string Header(std::uint8_t Type, std::uint8_t Bits, std::uint8_t Descriptor,
                   std::uint16_t Width, std::uint16_t Height, std::uint8_t MapBits = 0,
                   std::uint16_t MapFirst = 0, std::uint16_t MapLength = 0) {
    // The fields add up to the 18 bytes of a TGA header, in file order, with an id length of 0
    // first. The colour map type follows from MapBits, 1 when it is not 0, so a case that needs
    // another combination has to patch byte 1 itself.
    return std::string{'\0', MapBits == 0 ? '\0' : '\1', static_cast<char>(Type)} + LE16(MapFirst) +
           LE16(MapLength) + static_cast<char>(MapBits) + LE16(0) + LE16(0) + LE16(Width) +
           LE16(Height) + static_cast<char>(Bits) + static_cast<char>(Descriptor);
}

TEST(DecodeTga, ReadsHandWrittenFilesAsTheirMakersMeant) {
    using TRgba = std::vector<std::uint8_t>;
    // In the descriptor, 0x20 means the top row comes first, 0x10 that rows run right to left, and
    // the low four bits count the attribute bits. Rgba is listed as shown, top left first. For
    // 5-bit channels v becomes v * 255 / 31 to the nearest: blue 16 gives 131.6 and so 132, where
    // truncation would give 131.
    const struct {
        const char* Name;
        // Literals that hold a zero byte carry the s suffix or a length: as plain C strings they
        // would end at that zero and the file would come out short.
        std::string File;
        // Indices count from the map's first index: in a map from index 2, index 3 is its second
        // entry, stored 04 05 06 as blue, green, red and shown as 6, 5, 4. A packet head of 82 is
        // a run of 2 + 1 pixels, and 00 is one raw pixel.
        TRgba Rgba;
    } Cases[] = {
        {"24-bit, blue green red, bottom row first",
         Header(2, 24, 0, 2, 2) + "\x01\x02\x03\x04\x05\x06" + "\x07\x08\x09\x0A\x0B\x0C",
         {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        {"24-bit, top-down, right to left",
         Header(2, 24, 0x30, 2, 1) + "\x01\x02\x03\x04\x05\x06",
         {6, 5, 4, 255, 3, 2, 1, 255}},
        {"15-bit, widened to the nearest, top bit not read",
         Header(2, 15, 0x20, 4, 1) + LE16(0x0001) + LE16(0x0010) + LE16(0x7FFF) + LE16(0x8000),
         {0, 0, 8, 255, 0, 0, 132, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
        {"16-bit, 1-bit alpha",
         Header(2, 16, 0x21, 3, 1) + LE16(0x801F) + LE16(0x7C00) + LE16(0x83E0),
         {0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255}},
        {"16-bit, no alpha declared", Header(2, 16, 0x20, 1, 1) + LE16(0x0421), {8, 8, 8, 255}},
        {"32-bit, 8-bit alpha",
         Header(2, 32, 0x28, 1, 1) + "\x10\x20\x30\x40",
         {0x30, 0x20, 0x10, 0x40}},
        {"32-bit, no alpha declared",
         Header(2, 32, 0x20, 1, 1) + "\x10\x20\x30\0"s,
         {0x30, 0x20, 0x10, 255}},
        {"32-bit, 1 attribute bit is no 8-bit alpha",
         Header(2, 32, 0x21, 1, 1) + "\x10\x20\x30\x40",
         {0x30, 0x20, 0x10, 255}},
        {"grey 16-bit, 8-bit alpha",
         Header(3, 16, 0x28, 2, 1) + "\x80\x00\x7F\xFF"s,
         {128, 128, 128, 0, 127, 127, 127, 255}},
        {"8-bit index into a 24-bit map from index 2",
         Header(1, 8, 0x20, 3, 1, 24, 2, 2) + "\x01\x02\x03\x04\x05\x06" + "\x03\x02\x03",
         {6, 5, 4, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
        {"16-bit index into a 16-bit map with 1-bit alpha",
         Header(1, 16, 0x21, 2, 1, 16, 300, 2) + LE16(0x7FFF) + LE16(0x801F) + LE16(301) +
             LE16(300),
         {0, 0, 255, 255, 255, 255, 255, 0}},
        {"run-length grey, one run across both rows and a raw pixel",
         Header(11, 8, 0, 2, 2) + "\x82\x11" + "\x00\x22"s,
         {17, 17, 17, 255, 34, 34, 34, 255, 17, 17, 17, 255, 17, 17, 17, 255}},
        {"run-length, a run packet of one pixel",
         Header(10, 24, 0x20, 2, 1) + "\x80\x01\x02\x03" + "\x80\x04\x05\x06",
         {3, 2, 1, 255, 6, 5, 4, 255}},
        {"run-length, right to left, top-down",
         Header(10, 24, 0x30, 3, 1) + "\x81\x01\x02\x03" + "\x00\x04\x05\x06"s,
         {6, 5, 4, 255, 3, 2, 1, 255, 3, 2, 1, 255}},
        {"a 128-pixel run and what follows it",
         Header(11, 8, 0x20, 129, 1) + "\xFF\x05" + "\x00\x06"s,
         [] {
             // The head FF is the longest run, 0x7F + 1 = 128 pixels of grey 5. The pixel of grey
             // 6 behind it shows that the decoder stops the run there and finds the next packet
             // head.
             TRgba Rgba;
             for (int i = 0; i < 129; ++i) {
                 const std::uint8_t Grey = i < 128 ? 5 : 6;
                 Rgba.insert(Rgba.end(), {Grey, Grey, Grey, 255});
             }
             return Rgba;
         }()},
        {"true colour with a colour map it does not use",
         Header(2, 24, 0x20, 1, 1, 24, 0, 2) + "\x11\x11\x11\x22\x22\x22" + "\x01\x02\x03",
         {3, 2, 1, 255}},
        {"a TGA 2.0 footer after the data is not read",
         Header(3, 8, 0x20, 1, 1) + "\x42" + std::string(8, '\0') + "TRUEVISION-XFILE." + '\0',
         {0x42, 0x42, 0x42, 255}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Difference(DecodeTga(AsBytes(Case.File)).Rgba, Case.Rgba), "") << Case.Name;
    }
}

TEST(EncodeTga, WritesFilesMadeAsItMakesThemBackByteForByte) {
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        for (const auto& Size : kSizes) {
            // The file is made with MakeTgaFile's default packing, the one EncodeTga must match.
            // The comparison covers the header, id and map as well as the pixels.
            const std::string File = MakeTgaFile(PictureOf(Kind, Size.Width, Size.Height));
            EXPECT_EQ(Reencoded(DecodeTga(AsBytes(File))), File)
                << Name << ", " << SizeName(Size.Width, Size.Height);
        }
    }
}

// Picture with its spare bits, which no pixel shows, cleared or set at random.
TTgaPicture WithSpareBitsChanged(TTgaPicture Picture) {
    // Picture is the function's own copy, so the caller's picture keeps its bits; Kind refers into
    // that copy.
    const TTgaKind& Kind = Picture.Kind;
    const auto Change = [&](std::uint32_t& Value, unsigned Bits, std::uint32_t K) {
        // Where the kind declares alpha these bits are shown as alpha, so changing them would
        // change the pixels.
        if (Kind.HasAlpha()) {
            return;
        }
        if (Bits == 15 || Bits == 16) {
            // Bit 15 is set for odd K and cleared for even, so neighbouring values differ in it.
            Value = (Value & 0x7FFF) | (K % 2) << 15;
        } else if (Bits == 32 || (Bits == 16 && Kind.Grey())) {
            const unsigned Shift = Bits == 32 ? 24 : 8;
            // In a 32-bit value the top byte becomes K * 89 + 1 modulo 256: 1, 90, 179, 12 for K
            // from 0 to 3. Equal pixels next to each other thus differ in the file although they
            // look the same.
            Value = (Value & ~(0xFFu << Shift)) | ((K * 89 + 1) & 0xFF) << Shift;
        }
    };
    std::uint32_t K = 0;
    for (std::uint32_t& Entry : Picture.MapValues) {
        Change(Entry, Kind.MapBits, K++);
    }
    // The values of a mapped image are indices, in which every bit counts; only its map entries
    // have spare bits.
    if (!Kind.Mapped()) {
        for (std::uint32_t& Value : Picture.Values) {
            Change(Value, Kind.Grey() && Kind.Bits == 16 ? 16 : Kind.Bits, K++);
        }
    }
    return Picture;
}

// The bytes may change on the first writing, as spare bits and packing are not kept, but the
// pixels may not. A second writing must then give the same bytes as the first, so repeated saving
// changes nothing more.
TEST(EncodeTga, KeepsEveryPixelOfFilesItWouldHaveWrittenOtherwise) {
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        const TTgaPicture Picture = WithSpareBitsChanged(PictureOf(Kind, 261, 3));
        for (const TTgaPackets Packets : {TTgaPackets::AcrossRows, TTgaPackets::OneEach}) {
            const std::string Case =
                Name + ", packets " + std::to_string(static_cast<int>(Packets));
            const TTgaImage Image = DecodeTga(AsBytes(MakeTgaFile(Picture, Packets)));
            // Checked before anything is written: if the spare bits showed in the decoded pixels,
            // the comparisons below would only compare the image with its own mistake.
            ASSERT_EQ(Difference(Image.Rgba, ExpectedRgba(Picture)), "") << Case;
            const std::string Once = Reencoded(Image);
            const TTgaImage Again = DecodeTga(AsBytes(Once));
            EXPECT_EQ(Difference(Again.Rgba, Image.Rgba), "") << Case;
            EXPECT_EQ(Again.Kind, Image.Kind) << Case;
            EXPECT_EQ(Reencoded(Again), Once) << Case;
        }
    }
}

TEST(EncodeTga, RoundsColoursToFiveBitsToTheNearest) {
    // The two descriptors declare no attribute bits and one alpha bit. The pixels are all opaque,
    // so both must give the same colours and an alpha of 255.
    for (const std::uint8_t Descriptor : {0x00, 0x01}) {
        TTgaImage Like;
        Like.Kind = {2, 16, 0, 0, 0, Descriptor};
        std::vector<std::uint8_t> Rgba;
        for (int C = 0; C < 256; ++C) {
            const auto Channel = static_cast<std::uint8_t>(C);
            // Green runs down while red and blue run up, so a mix-up of green with another channel
            // shows.
            Rgba.insert(Rgba.end(), {Channel, static_cast<std::uint8_t>(255 - C), Channel, 255});
        }
        const std::vector<std::byte> File = EncodeTga(Like, 256, 1, Rgba);
        const TTgaImage Image = DecodeTga(File);
        for (int C = 0; C < 256; ++C) {
            // Rounds twice, as the code under test must: to 5 bits when writing and back to 8 when
            // reading. 4 becomes 0.49, so 0; 5 becomes 0.61, so 1, which reads back as 8; 128
            // becomes 15.6, so 16, which reads back as 132.
            const auto Nearest = [](int Channel) {
                return static_cast<int>(
                    std::lround(std::lround(Channel * 31 / 255.0) * 255 / 31.0));
            };
            EXPECT_EQ(Image.Rgba[4 * C], Nearest(C)) << C;
            EXPECT_EQ(Image.Rgba[4 * C + 1], Nearest(255 - C)) << C;
            EXPECT_EQ(Image.Rgba[4 * C + 3], 255) << C;
        }
        // Colours that were already rounded must fall on the same 5-bit values again, or an image
        // would drift each time it is saved.
        EXPECT_EQ(Reencoded(Image), AsString(File));
    }
}

TEST(EncodeTga, PacksRunsWithinEachRowAndNoMoreThan128PixelsAPacket) {
    const auto Grey = [](std::initializer_list<int> Values) {
        std::vector<std::uint8_t> Rgba;
        for (const int Value : Values) {
            const auto G = static_cast<std::uint8_t>(Value);
            Rgba.insert(Rgba.end(), {G, G, G, 255});
        }
        return Rgba;
    };
    const auto Repeat = [](std::vector<std::uint8_t> Rgba, std::size_t Times) {
        std::vector<std::uint8_t> All;
        for (std::size_t i = 0; i < Times; ++i) {
            All.insert(All.end(), Rgba.begin(), Rgba.end());
        }
        return All;
    };
    // 130 neighbours that all differ leave no run to pack, and are two more than one raw packet
    // can hold: the head 7F covers 128 of them and 01 the last two.
    std::vector<std::uint8_t> Distinct;
    std::string DistinctData;
    for (int i = 0; i < 130; ++i) {
        Distinct.insert(Distinct.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                         static_cast<std::uint8_t>(i), 255});
        DistinctData += static_cast<char>(i);
    }
    // A head below 0x80 is that many raw pixels plus one; from 0x80 up, the low 7 bits plus one
    // are the length of a run. So 1 1 1 2 3 4 4 becomes 82 01, then 01 02 03, then 81 04. A run of
    // 300 splits into 128 + 128 + 44, with the heads FF FF AB. The two 7s that meet at the end of
    // a row stay apart, each in its own row's raw packet.
    const struct {
        const char* Name;
        std::uint16_t Width;
        std::uint16_t Height;
        std::vector<std::uint8_t> Rgba;
        std::string Data;
    } Cases[] = {
        {"a run, raw pixels, a run", 7, 1, Grey({1, 1, 1, 2, 3, 4, 4}),
         "\x82\x01\x01\x02\x03\x81\x04"},
        {"a single pixel", 1, 1, Grey({9}), "\x00\x09"s},
        {"a run of 300", 300, 1, Repeat(Grey({5}), 300), "\xFF\x05\xFF\x05\xAB\x05"},
        {"130 pixels, all different", 130, 1, Distinct,
         "\x7F" + DistinctData.substr(0, 128) + '\x01' + DistinctData.substr(128)},
        {"a run does not cross the end of a row", 2, 2, Grey({6, 7, 7, 6}),
         std::string("\x01\x06\x07\x01\x07\x06", 6)},
    };
    for (const auto& Case : Cases) {
        TTgaImage Like;
        // The descriptor puts the top row first, so the rows in Data stand in the same order as in
        // Rgba.
        Like.Kind = {11, 8, 0, 0, 0, 0x20};
        // The size comes from the arguments, not from Like, which has none set here. This is what
        // allows an image of another size to be written in an existing image's kind.
        const std::string File = AsString(EncodeTga(Like, Case.Width, Case.Height, Case.Rgba));
        // The whole file is compared, so an id, a map or a footer that was not asked for would
        // fail the case too.
        EXPECT_EQ(File, Header(11, 8, 0x20, Case.Width, Case.Height) + Case.Data) << Case.Name;
    }
}

TEST(EncodeTga, RefusesPixelsTheKindCannotHoldAndSaysWhatWouldBeLost) {
    TTgaImage Mapped;
    // The fields are the image type, bits a pixel, bits a map entry, the map's first index, its
    // length and the descriptor. This one is an 8-bit index into three 24-bit entries, without
    // alpha.
    Mapped.Kind = {1, 8, 24, 0, 3, 0};
    const std::string Map = "\x00\x00\xFF\x00\xFF\x00\xFF\x00\x00"s; // red, green, blue
    Mapped.Map.resize(9);
    std::memcpy(Mapped.Map.data(), Map.data(), 9);
    // Shares the three colours of Mapped and differs only in where its indices start: 254, 255 and
    // 256.
    TTgaImage PastIndex = Mapped;
    PastIndex.Kind.MapFirst = 254; // the entry of blue lies at 256, past an 8-bit index
    TTgaImage Opaque16;
    Opaque16.Kind = {2, 16, 0, 0, 0, 1};
    // Gives an image with nothing but a kind. Where that kind has a map, the loop below adds one
    // of the right size.
    const auto OfKind = [](TTgaKind Kind) {
        TTgaImage Image;
        Image.Kind = Kind;
        return Image;
    };
    // In these pairs the first pixel is one the kinds can hold and the second breaks the rule, so
    // a check that looked only at the first pixel would miss it.
    const std::vector<std::uint8_t> HalfClear = {10, 10, 10, 255, 10, 10, 10, 128};
    const std::vector<std::uint8_t> Clear = {10, 10, 10, 255, 10, 10, 10, 0};
    const std::vector<std::uint8_t> Coloured = {10, 10, 10, 255, 10, 11, 10, 255};
    const std::vector<std::uint8_t> RedAndGrey = {255, 0, 0, 255, 10, 10, 10, 255};
    // Each colour is one step away from black, and neither is in the map. The encoder must count
    // them as missing and not take the nearest entry.
    const std::vector<std::uint8_t> TwoOthers = {1, 0, 0, 255, 0, 0, 1, 255};
    // Holds blue and then red. In PastIndex red lies at index 254 and can be written, so exactly 1
    // colour is reported as missing.
    const std::vector<std::uint8_t> Blue = {0, 0, 255, 255, 255, 0, 0, 255};
    const std::string NoAlpha = "it has transparent pixels, which a texture without alpha cannot "
                                "hold";
    const struct {
        const char* Name;
        TTgaImage Like;
        std::vector<std::uint8_t> Rgba;
        std::string Reason;
    } Cases[] = {
        {"24-bit, clear", OfKind({2, 24, 0, 0, 0, 0}), Clear, NoAlpha},
        {"32-bit without alpha, half clear", OfKind({2, 32, 0, 0, 0, 0}), HalfClear, NoAlpha},
        {"16-bit without alpha, clear", OfKind({10, 16, 0, 0, 0, 0}), Clear, NoAlpha},
        {"grey 16-bit without alpha", OfKind({3, 16, 0, 0, 0, 0}), Clear, NoAlpha},
        {"colour-mapped without alpha", Mapped, {255, 0, 0, 0, 255, 0, 0, 255}, NoAlpha},
        {"16-bit, 1-bit alpha, half clear", Opaque16, HalfClear,
         "it has partly transparent pixels, which a 1-bit alpha cannot hold"},
        {"16-bit map, 1-bit alpha, half clear", OfKind({1, 8, 16, 0, 1, 1}), HalfClear,
         "it has partly transparent pixels, which a 1-bit alpha cannot hold"},
        {"grey 8-bit, a coloured pixel", OfKind({3, 8, 0, 0, 0, 0}), Coloured,
         "it has pixels that are not grey, which a grey texture cannot hold"},
        {"grey 16-bit with alpha, a coloured pixel", OfKind({11, 16, 0, 0, 0, 8}), Coloured,
         "it has pixels that are not grey, which a grey texture cannot hold"},
        {"a colour not in the map", Mapped, RedAndGrey,
         "it has 1 colour that the texture's colour map does not hold"},
        {"two colours near those of the map", Mapped, TwoOthers,
         "it has 2 colours that the texture's colour map does not hold"},
        {"a colour of the map that no 8-bit index reaches", PastIndex, Blue,
         "it has 1 colour that the texture's colour map does not hold"},
    };
    for (const auto& Case : Cases) {
        TTgaImage Image = Case.Like;
        if (Image.Map.empty() && Image.Kind.MapBits != 0) {
            // The map is filled with zeros, so it does not hold the grey of the pixels either. The
            // case still expects the reason about alpha, which means that transparency is judged
            // before the map is searched.
            Image.Map.resize(Image.Kind.MapLength * ((Image.Kind.MapBits + 7u) / 8));
        }
        EXPECT_EQ(TgaErrorOf([&] { EncodeTga(Image, 2, 1, Case.Rgba); }), Case.Reason) << Case.Name;
    }
    // The same pixels in kinds that hold them.
    EXPECT_EQ(TgaErrorOf([&] { EncodeTga(OfKind({2, 32, 0, 0, 0, 8}), 2, 1, HalfClear); }), "");
    // A 1-bit alpha holds 0 and 255 but nothing between them, so Clear fits where HalfClear was
    // refused.
    EXPECT_EQ(TgaErrorOf([&] { EncodeTga(Opaque16, 2, 1, Clear); }), "");
    EXPECT_EQ(TgaErrorOf([&] {
                  EncodeTga(OfKind({3, 8, 0, 0, 0, 0}), 2, 1, Coloured);
              }),
              "it has pixels that are not grey, which a grey texture cannot hold");
    // The pixels refused for PastIndex fit here, where blue has index 2: the refusal came from the
    // reach of the index, not from the colours.
    EXPECT_EQ(TgaErrorOf([&] { EncodeTga(Mapped, 2, 1, Blue); }), "");
}

TEST(TgaKind, HasAlphaOnlyWhereTheAttributeBitsDeclareIt) {
    // Alpha needs an attribute count that matches the spare bits exactly: 8 for 32-bit colours and
    // 16-bit grey, 1 for 16-bit colours. The count is the low four bits of the descriptor, so 0x21
    // still declares 1. For a mapped image the size of the map's entries decides, not that of the
    // index, and a map that true colour does not use has no say.
    const struct {
        const char* Name;
        TTgaKind Kind;
        bool Alpha;
    } Cases[] = {
        {"32-bit, 8 bits", {2, 32, 0, 0, 0, 8}, true},
        {"32-bit, 0 bits", {2, 32, 0, 0, 0, 0}, false},
        {"32-bit, 1 bit", {2, 32, 0, 0, 0, 1}, false},
        {"16-bit, 1 bit, run-length, top-down", {10, 16, 0, 0, 0, 0x21}, true},
        {"16-bit, 0 bits", {2, 16, 0, 0, 0, 0}, false},
        {"15-bit, 1 bit", {2, 15, 0, 0, 0, 1}, false},
        {"24-bit, 8 bits", {2, 24, 0, 0, 0, 8}, false},
        {"grey 16-bit, 8 bits", {3, 16, 0, 0, 0, 8}, true},
        {"grey 16-bit, 1 bit", {3, 16, 0, 0, 0, 1}, false},
        {"grey 8-bit, 8 bits", {3, 8, 0, 0, 0, 8}, false},
        {"index of 16 bits, 24-bit map, 1 bit", {1, 16, 24, 0, 2, 1}, false},
        {"index of 8 bits, 32-bit map, 8 bits", {9, 8, 32, 0, 2, 8}, true},
        {"index of 16 bits, 16-bit map, 1 bit", {1, 16, 16, 0, 2, 1}, true},
        {"true colour with a 32-bit map, 8 bits", {2, 24, 32, 0, 2, 8}, false},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Case.Kind.HasAlpha(), Case.Alpha) << Case.Name;
    }
}

// Image as RGBA, whatever its format.
std::vector<std::uint8_t> RgbaOf(const TPixelImage& Image) {
    // Undoes the narrowing of ToPixelImage, so that its result can be compared with the decoded
    // pixels. The reads through at() throw when Pixels is shorter than the size and format call
    // for, where a plain index would read past its end.
    std::vector<std::uint8_t> Rgba;
    const std::vector<std::uint8_t>& P = Image.Pixels;
    for (std::size_t i = 0; i < std::size_t{Image.Width} * Image.Height; ++i) {
        switch (Image.Format) {
        case TPixelFormat::Grey:
            Rgba.insert(Rgba.end(), {P.at(i), P.at(i), P.at(i), 255});
            break;
        case TPixelFormat::GreyAlpha:
            Rgba.insert(Rgba.end(), {P.at(2 * i), P.at(2 * i), P.at(2 * i), P.at(2 * i + 1)});
            break;
        case TPixelFormat::Rgb:
            Rgba.insert(Rgba.end(), {P.at(3 * i), P.at(3 * i + 1), P.at(3 * i + 2), 255});
            break;
        case TPixelFormat::Rgba:
            Rgba.insert(Rgba.end(), P.begin() + 4 * i, P.begin() + 4 * i + 4);
            break;
        case TPixelFormat::Indexed:
            // The palette holds four bytes an entry, so index 3 takes bytes 12 to 15.
            const std::size_t Entry = 4 * std::size_t{P.at(i)};
            Rgba.insert(Rgba.end(), Image.Palette.begin() + Entry,
                        Image.Palette.begin() + Entry + 4);
            break;
        }
    }
    return Rgba;
}

TEST(ToPixelImage, TakesTheSmallestFormatThatHoldsThePixelsAsTheyAre) {
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        // A palette index is one byte, so a map of more than 256 entries cannot be kept as a
        // palette and its image is expected as full colours.
        const bool Indexed = Kind.Mapped() && Kind.MapLength <= 256;
        // The order of the tests matters: grey comes first, then the palette, which carries any
        // alpha in its own entries. Only what is left is split into RGB with and without alpha.
        const TPixelFormat Format =
            Kind.Grey()       ? (Kind.HasAlpha() ? TPixelFormat::GreyAlpha : TPixelFormat::Grey)
            : Indexed         ? TPixelFormat::Indexed
            : Kind.HasAlpha() ? TPixelFormat::Rgba
                              : TPixelFormat::Rgb;
        const TTgaPicture Picture = PictureOf(Kind, 261, 3);
        const TTgaImage Image = DecodeTga(AsBytes(MakeTgaFile(Picture)));
        const TPixelImage Pixels = ToPixelImage(Image);
        // An image given up is narrowed in its own buffer, which the pixels take over.
        TTgaImage GivenUp = Image;
        // The address is taken before the move, after which GivenUp no longer owns the buffer. The
        // same address in the result shows that the pixels were narrowed in place and not copied.
        const std::uint8_t* Buffer = GivenUp.Rgba.data();
        const TPixelImage Narrowed = ToPixelImage(std::move(GivenUp));
        EXPECT_EQ(Narrowed.Pixels.data(), Buffer) << Name;
        // The copying and the in-place path must give the same bytes. Narrowing in place reads and
        // writes one buffer, so a write that ran ahead of the reading would show here.
        EXPECT_EQ(Narrowed.Pixels, Pixels.Pixels) << Name;
        EXPECT_EQ(Pixels.Format, Format) << Name;
        EXPECT_EQ(Pixels.Width, 261u) << Name;
        EXPECT_EQ(Pixels.Height, 3u) << Name;
        EXPECT_EQ(Difference(RgbaOf(Pixels), Image.Rgba), "") << Name;
        if (!Indexed) {
            EXPECT_TRUE(Pixels.Palette.empty()) << Name;
            continue;
        }
        // The palette is the map as read, and each pixel the entry it was read from.
        TTgaPicture EveryEntry = Picture;
        // Turns the picture into one row that shows each map entry once, in order. ExpectedRgba of
        // that row is then what the palette should be.
        EveryEntry.Width = Kind.MapLength;
        EveryEntry.Height = 1;
        EveryEntry.Values.clear();
        for (std::uint32_t i = 0; i < Kind.MapLength; ++i) {
            // Values hold indices as the file stores them, counted from MapFirst: a map from index
            // 10 gives 10, 11, 12 and so on.
            EveryEntry.Values.push_back(Kind.MapFirst + i);
        }
        EXPECT_EQ(Difference(Pixels.Palette, ExpectedRgba(EveryEntry)), "") << Name;
        std::vector<std::uint8_t> Entries;
        for (const std::uint32_t Value : Picture.Values) {
            // A palette starts at 0 where the map starts at MapFirst, so index 3 of a map from
            // index 2 must come out as 1.
            Entries.push_back(static_cast<std::uint8_t>(Value - Kind.MapFirst));
        }
        EXPECT_EQ(Pixels.Pixels, Entries) << Name;
    }
}

TEST(DecodeTga, RefusesFilesItCannotReadWholeAndSaysWhy) {
    const std::string Grey4 = Header(3, 8, 0, 2, 2);
    const std::string Rle4 = Header(11, 8, 0, 2, 2);
    // The 12 bytes are four whole 24-bit entries, so the indices 0 to 3 are valid here and 10 to
    // 13 in the next map. The cases use the first index outside: 4 for this map, 9 and 14 for the
    // other.
    const std::string Map4 = Header(1, 8, 0, 2, 1, 24, 0, 4) + std::string(12, '\x10');
    const std::string Map4From10 = Header(9, 8, 0, 2, 1, 24, 10, 4) + std::string(12, '\x10');
    // The limit of 67108864 pixels is 8192 * 8192. That size itself passes and fails only for want
    // of data, while 8193 x 8192 is refused for its size alone. So a header of 18 bytes that
    // claims a huge image gets the size as its reason, whatever data follows.
    const struct {
        const char* Name;
        std::string File;
        // Counts in the reasons are of whole pixels or entries. A map cut to 7 bytes holds 2
        // entries of 3 bytes, and a raw packet of two 24-bit pixels with 5 bytes behind its head
        // holds 1. A packet that is too long is told with what was left: after a run of 3 in 4
        // pixels, a raw packet of 2 has room for 1.
        std::string Reason;
    } Cases[] = {
        {"empty", "", "the file ends within its TGA header, after 0 of its 18 bytes"},
        {"a header of 17 bytes", Grey4.substr(0, 17),
         "the file ends within its TGA header, after 17 of its 18 bytes"},
        {"image type 0, no image", Header(0, 8, 0, 2, 2) + "1234",
         "the TGA image type 0 is unknown"},
        {"image type 32, Huffman", Header(32, 8, 0, 2, 2) + "1234",
         "the TGA image type 32 is unknown"},
        {"colour map type 2",
         [&] {
             // Header writes only the map types 0 and 1, so type 2 is put into byte 1 by hand.
             std::string File = Grey4 + "1234";
             File[1] = '\x02';
             return File;
         }(),
         "the TGA colour map type 2 is unknown"},
        {"true colour of 8 bits", Header(2, 8, 0, 2, 2) + "1234",
         "a TGA image of type 2 cannot have 8 bits a pixel"},
        {"grey of 24 bits", Header(11, 24, 0, 1, 1) + "\x80\x01\x02\x03",
         "a TGA image of type 11 cannot have 24 bits a pixel"},
        {"indices of 24 bits", Header(1, 24, 0, 1, 1, 24, 0, 1) + "123456",
         "a TGA image of type 1 cannot have 24 bits a pixel"},
        {"map entries of 8 bits", Header(1, 8, 0, 1, 1, 8, 0, 1) + "12",
         "a TGA colour map cannot have 8 bits an entry"},
        {"a map of 0 bits an entry",
         [&] {
             // Declares a map while its entry size stays 0, a pair that Header cannot make because
             // it derives the one from the other.
             std::string File = Grey4 + "1234";
             File[1] = '\x01';
             return File;
         }(),
         "a TGA colour map cannot have 0 bits an entry"},
        {"colour-mapped, no map", Header(1, 8, 0, 1, 1) + "\x00"s,
         "the colour-mapped image has no colour map"},
        {"colour-mapped, a map of no entries", Header(9, 8, 0, 1, 1, 24, 0, 0) + "\x80\x00"s,
         "the colour-mapped image has no colour map"},
        {"interleaved rows", Header(3, 8, 0x40, 2, 2) + "1234",
         "the image's rows are interleaved, which this reader cannot read"},
        {"0 x 0", Header(3, 8, 0, 0, 0), "the image has no pixels: it is 0 x 0"},
        {"5 x 0", Header(3, 8, 0, 5, 0) + "12345", "the image has no pixels: it is 5 x 0"},
        {"65535 x 65535 in a tiny file", Header(10, 32, 0, 65535, 65535) + "\xFF\x01\x02\x03\x04",
         "the image is 65535 x 65535 pixels, more than the 67108864 that can be read"},
        {"8193 x 8192", Header(2, 24, 0, 8193, 8192),
         "the image is 8193 x 8192 pixels, more than the 67108864 that can be read"},
        {"8192 x 8192, raw, in a tiny file", Header(3, 8, 0, 8192, 8192) + "12",
         "the image data ends after 2 of its 67108864 pixels"},
        {"8192 x 8192, run-length, in a tiny file", Header(11, 8, 0, 8192, 8192) + "\xFF\x01",
         "the image data ends after 128 of its 67108864 pixels"},
        {"the id cut short", "\x0A" + Grey4.substr(1) + "123", "the file ends within the image id"},
        {"the map cut short", Map4.substr(0, 18 + 7),
         "the file ends within the colour map, after 2 of its 4 entries"},
        {"raw data a byte short", Grey4 + "123", "the image data ends after 3 of its 4 pixels"},
        {"raw 16-bit data half a pixel short", Header(2, 16, 0, 1, 1) + "1",
         "the image data ends after 0 of its 1 pixel"},
        {"no data at all", Grey4, "the image data ends after 0 of its 4 pixels"},
        {"run-length data that ends at a packet's head", Rle4 + "\x81\x01",
         "the image data ends after 2 of its 4 pixels"},
        {"a run packet without its value", Rle4 + "\x81\x01\x81",
         "the image data ends after 2 of its 4 pixels"},
        {"a raw packet cut short", Rle4 + "\x03\x01\x02",
         "the image data ends after 2 of its 4 pixels"},
        {"a raw packet cut within a pixel", Header(10, 24, 0, 2, 1) + "\x01\x01\x02\x03\x04\x05",
         "the image data ends after 1 of its 2 pixels"},
        {"a run packet past the image", Rle4 + "\x84\x01",
         "a run-length packet of 5 pixels runs past the end of the image, which has 4 pixels left"},
        {"a raw packet past the image", Rle4 + "\x82\x01\x01\x02\x03",
         "a run-length packet of 2 pixels runs past the end of the image, which has 1 pixel left"},
        {"an index past the map", Map4 + "\x03\x04",
         "a colour map index 4 lies past the map's 4 entries"},
        {"a 16-bit index past the map", Header(1, 16, 0, 1, 1, 16, 0, 1) + "\x00\x00"s + "\xFF\xFF",
         "a colour map index 65535 lies past the map's 1 entry"},
        {"an index before the map's first", Map4From10 + "\x81\x09",
         "a colour map index 9 lies outside the map's 4 entries from index 10"},
        {"an index after the map's last", Map4From10 + "\x00\x0A\x00\x0E"s,
         "a colour map index 14 lies outside the map's 4 entries from index 10"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(TgaErrorOf([&] { DecodeTga(AsBytes(Case.File)); }), Case.Reason) << Case.Name;
        // The walk that does not build the image must refuse the same file for the same reason, so
        // a listing and a conversion never tell two stories about these files.
        EXPECT_EQ(StreamedRefusal(Case.File), Case.Reason) << Case.Name << ", walked";
    }
}

// Whether DecodeTga reads the bytes or refuses them with a TTgaError, and throws nothing else.
bool ReadsOrRefuses(const std::string& Bytes) {
    // Both a decoded image and a TTgaError are good outcomes. Only another exception, such as one
    // from a failed allocation or a bounds check, makes this false.
    try {
        DecodeTga(AsBytes(Bytes));
        return true;
    } catch (const TTgaError&) {
        return true;
    } catch (...) {
        return false;
    }
}

TEST(DecodeTga, RefusesEveryCutOfAFileAndTakesAnyChangedByteInItsStride) {
    for (const auto& [Name, Kind] : EveryTgaKind()) {
        if ((Kind.Descriptor & 0x30) != 0x20) {
            continue; // the row order changes no byte the reader checks
        }
        const std::string File = MakeTgaFile(PictureOf(Kind, 9, 3));
        // The loop stops one byte short of the whole file, which is the only length that must be
        // read. Length 0, the empty file, is included.
        for (std::size_t Length = 0; Length < File.size(); ++Length) {
            const std::string Cut = File.substr(0, Length);
            // DecodeTga's own text is the measure for the walk, so the two must agree at each cut
            // without the texts being spelled out here.
            const std::string Refusal = TgaErrorOf([&] { DecodeTga(AsBytes(Cut)); });
            EXPECT_NE(Refusal, "") << Name << ", cut to " << Length;
            EXPECT_EQ(StreamedRefusal(Cut), Refusal) << Name << ", cut to " << Length;
        }
        for (std::size_t At = 0; At < File.size(); ++At) {
            // As packet heads these are the edges: 00 and 7F are raw packets of 1 and 128 pixels,
            // 80 and FF runs of 1 and 128. In the header the same values give sizes, types and
            // counts that are zero or far too large.
            for (const char Byte : {'\x00', '\x01', '\x7F', '\x80', '\xFF'}) {
                // A fresh copy each time, so that only one byte differs from the good file.
                std::string Changed = File;
                Changed[At] = Byte;
                // This comes before the comparison of texts because TgaErrorOf lets any exception
                // other than TTgaError through.
                EXPECT_TRUE(ReadsOrRefuses(Changed)) << Name << ", byte " << At;
                // A changed byte may leave a file that still reads. Both texts are then "", so the
                // walk is also held to accept what the decoder accepts.
                EXPECT_EQ(StreamedRefusal(Changed),
                          TgaErrorOf([&] { DecodeTga(AsBytes(Changed)); }))
                    << Name << ", byte " << At;
            }
        }
    }
}

} // namespace
} // namespace quorvin
