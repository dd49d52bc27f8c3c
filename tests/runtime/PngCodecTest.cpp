// The PNG codec, the same on every system (libpng on Linux, WIC on Windows): images of every
// format come back pixel for pixel, files of kinds the encoder never writes read as the pixels
// they hold, and bytes that are no whole PNG are refused with a TPngError.
//
// Those files are made here, by a small writer of our own: its zlib stream is made of stored
// blocks, so every byte of the image data is as the test put it, filter bytes included.

#include "runtime/PngCodec.h"

#include "tests/support/PngFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <objbase.h>
#endif

namespace quorvin {
namespace {

using test::Chunk;
using test::Header;
using test::kSignature;
using test::StoredZlib;

using TBytes = std::vector<std::uint8_t>;

const char kRefusedPrefix[] = "the PNG codec refused it: ";

// An image as a PNG file stores it: Channels samples of Depth bits for each pixel (palette
// indexes for colour type 3), top row first.
struct TRaster {
    std::uint32_t Width;
    std::uint32_t Height;
    int ColourType;
    int Depth;
    std::vector<std::uint16_t> Samples;
    bool Interlaced = false;
    // The filter type of the Nth row written: Filters[N % size], none when empty.
    std::vector<int> Filters;
};

int ChannelsOf(int ColourType) {
    static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    return kChannels[ColourType];
}

int Paeth(int Left, int Up, int UpLeft) {
    const int Guess = Left + Up - UpLeft;
    const int ToLeft = std::abs(Guess - Left), ToUp = std::abs(Guess - Up);
    const int ToUpLeft = std::abs(Guess - UpLeft);
    return ToLeft <= ToUp && ToLeft <= ToUpLeft ? Left : ToUp <= ToUpLeft ? Up : UpLeft;
}

// Row filtered with Type against Prior, the row above it in its pass, as a PNG encoder would.
std::string FilterRow(int Type, const std::string& Row, const std::string& Prior, int Step) {
    std::string Out(1, static_cast<char>(Type));
    for (std::size_t At = 0; At < Row.size(); ++At) {
        const auto Byte = [](const std::string& From, std::size_t Index) {
            return static_cast<int>(static_cast<std::uint8_t>(From[Index]));
        };
        const bool HasLeft = At >= static_cast<std::size_t>(Step);
        const int Left = HasLeft ? Byte(Row, At - static_cast<std::size_t>(Step)) : 0;
        const int Up = Byte(Prior, At);
        const int UpLeft = HasLeft ? Byte(Prior, At - static_cast<std::size_t>(Step)) : 0;
        const int Predictors[] = {0, Left, Up, (Left + Up) / 2, Paeth(Left, Up, UpLeft)};
        Out += static_cast<char>((Byte(Row, At) - Predictors[Type]) & 0xFF);
    }
    return Out;
}

// The image data of Raster: its rows (or the rows of its seven passes), packed and filtered.
std::string ImageData(const TRaster& Raster) {
    struct TPass {
        std::uint32_t X, Y, StepX, StepY;
    };
    static const TPass kWhole[] = {{0, 0, 1, 1}};
    static const TPass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::span<const TPass> Passes =
        Raster.Interlaced ? std::span<const TPass>(kAdam7) : std::span<const TPass>(kWhole);
    const int Channels = ChannelsOf(Raster.ColourType);
    const int Step = std::max(1, Channels * Raster.Depth / 8);
    std::string Out;
    std::size_t RowsWritten = 0;
    for (const TPass& Pass : Passes) {
        std::string Prior;
        for (std::uint32_t Y = Pass.Y; Y < Raster.Height; Y += Pass.StepY) {
            std::string Row;
            int Bits = 0;
            for (std::uint32_t X = Pass.X; X < Raster.Width; X += Pass.StepX) {
                for (int Channel = 0; Channel < Channels; ++Channel) {
                    const std::uint16_t Sample =
                        Raster.Samples[(std::size_t{Y} * Raster.Width + X) * Channels + Channel];
                    if (Raster.Depth == 16) {
                        Row += static_cast<char>(Sample >> 8);
                        Row += static_cast<char>(Sample & 0xFF);
                    } else if (Raster.Depth == 8) {
                        Row += static_cast<char>(Sample);
                    } else {
                        if (Bits % 8 == 0) {
                            Row += '\0';
                        }
                        Bits += Raster.Depth;
                        Row.back() = static_cast<char>(Row.back() | Sample << (8 - Bits % 8) % 8);
                    }
                }
            }
            if (Row.empty()) {
                break; // a pass with no pixels across has no rows
            }
            const int Filter =
                Raster.Filters.empty() ? 0 : Raster.Filters[RowsWritten % Raster.Filters.size()];
            Prior.resize(Row.size());
            Out += FilterRow(Filter, Row, Prior, Step);
            Prior = Row;
            ++RowsWritten;
        }
    }
    return Out;
}

// The file of Raster, with Before (PLTE, tRNS, others) ahead of its image data, which is cut into
// IDAT chunks of IdatSize bytes.
std::string PngFile(const TRaster& Raster, const std::string& Before = "",
                    std::size_t IdatSize = 1 << 20) {
    std::string File = kSignature + Header(Raster.Width, Raster.Height, Raster.Depth,
                                           Raster.ColourType, Raster.Interlaced);
    File += Before;
    const std::string Data = StoredZlib(ImageData(Raster));
    for (std::size_t At = 0; At < Data.size(); At += IdatSize) {
        File += Chunk("IDAT", Data.substr(At, IdatSize));
    }
    return File + Chunk("IEND", "");
}

std::vector<std::byte> AsBytes(const std::string& Text) {
    const auto* From = reinterpret_cast<const std::byte*>(Text.data());
    return {From, From + Text.size()};
}

// The pixels of Image as DecodePng gives them: RGBA, through the palette, grey in all three
// colours, alpha 255 where the format has none.
TBytes ExpectedRgba(const TPixelImage& Image) {
    TBytes Out;
    const std::size_t Step = BytesPerPixel(Image.Format);
    for (std::size_t At = 0; At < Image.Pixels.size(); At += Step) {
        const std::uint8_t* P = &Image.Pixels[At];
        switch (Image.Format) {
        case TPixelFormat::Grey:
            Out.insert(Out.end(), {P[0], P[0], P[0], 0xFF});
            break;
        case TPixelFormat::GreyAlpha:
            Out.insert(Out.end(), {P[0], P[0], P[0], P[1]});
            break;
        case TPixelFormat::Rgb:
            Out.insert(Out.end(), {P[0], P[1], P[2], 0xFF});
            break;
        case TPixelFormat::Rgba:
            Out.insert(Out.end(), P, P + 4);
            break;
        case TPixelFormat::Indexed:
            Out.insert(Out.end(), &Image.Palette[P[0] * 4u], &Image.Palette[P[0] * 4u + 4]);
            break;
        }
    }
    return Out;
}

// Width x Height pixels of Format whose bytes differ from channel to channel and pixel to pixel.
TPixelImage Varied(std::uint32_t Width, std::uint32_t Height, TPixelFormat Format,
                   TBytes Palette = {}) {
    TPixelImage Image{Width, Height, Format, {}, std::move(Palette)};
    const std::size_t Count = std::size_t{Width} * Height * BytesPerPixel(Format);
    for (std::size_t At = 0; At < Count; ++At) {
        Image.Pixels.push_back(Format == TPixelFormat::Indexed
                                   ? static_cast<std::uint8_t>(At % (Image.Palette.size() / 4))
                                   : static_cast<std::uint8_t>(At * 73 + At / 5 * 29 + 11));
    }
    return Image;
}

TPixelImage Gradient(std::uint32_t Width, std::uint32_t Height) {
    TPixelImage Image{Width, Height, TPixelFormat::Rgba, {}, {}};
    for (std::uint32_t Y = 0; Y < Height; ++Y) {
        for (std::uint32_t X = 0; X < Width; ++X) {
            Image.Pixels.insert(Image.Pixels.end(),
                                {static_cast<std::uint8_t>(X * 255 / (Width - 1)),
                                 static_cast<std::uint8_t>(Y * 255 / (Height - 1)),
                                 static_cast<std::uint8_t>(X + Y),
                                 static_cast<std::uint8_t>(X ^ Y)});
        }
    }
    return Image;
}

// RGBA palettes: opaque; clear and half-clear entries among opaque ones, the last one opaque; all
// 256 entries, alpha falling with the index.
const TBytes kOpaquePalette = {255, 0,   0, 255, 0, 255, 0, 255, 0, 0,
                               255, 255, 9, 8,   7, 255, 1, 2,   3, 255};
const TBytes kClearPalette = {10, 20, 30, 0, 200, 100, 50, 255, 5, 6, 7, 128, 250, 251, 252, 255};
TBytes FullPalette() {
    TBytes Palette;
    for (int Entry = 0; Entry < 256; ++Entry) {
        Palette.insert(Palette.end(),
                       {static_cast<std::uint8_t>(Entry), static_cast<std::uint8_t>(255 - Entry),
                        static_cast<std::uint8_t>(Entry * 7),
                        static_cast<std::uint8_t>(255 - Entry)});
    }
    return Palette;
}

struct TRoundTripCase {
    const char* Name;
    TPixelImage Image;
};

std::vector<TRoundTripCase> RoundTripCases() {
    using enum TPixelFormat;
    TPixelImage ClearColours{
        2, 2, Rgba, {10, 20, 30, 0, 255, 255, 255, 0, 0, 0, 0, 1, 1, 2, 3, 254}, {}};
    return {
        {"grey_1x1", Varied(1, 1, Grey)},
        {"grey_3x5", Varied(3, 5, Grey)},
        {"grey_7x1", Varied(7, 1, Grey)},
        {"grey_widest_read_32768x1", Varied(32768, 1, Grey)},
        {"grey_alpha_1x1", Varied(1, 1, GreyAlpha)},
        {"grey_alpha_3x5", Varied(3, 5, GreyAlpha)},
        {"grey_alpha_7x1", Varied(7, 1, GreyAlpha)},
        {"rgb_1x1", Varied(1, 1, Rgb)},
        {"rgb_3x5", Varied(3, 5, Rgb)},
        {"rgb_7x1", Varied(7, 1, Rgb)},
        {"rgba_1x1", Varied(1, 1, Rgba)},
        {"rgba_3x5", Varied(3, 5, Rgba)},
        {"rgba_colour_under_clear_alpha", ClearColours},
        {"rgba_gradient_300x200", Gradient(300, 200)},
        {"indexed_opaque_3x5", Varied(3, 5, Indexed, kOpaquePalette)},
        {"indexed_clear_entries_7x1", Varied(7, 1, Indexed, kClearPalette)},
        {"indexed_one_entry_1x1", Varied(1, 1, Indexed, {4, 5, 6, 7})},
        {"indexed_256_entries_16x16", Varied(16, 16, Indexed, FullPalette())},
    };
}

// The colour types a file of Format may have: GreyAlpha is written as RGBA where the codec has no
// grey with alpha (WIC).
bool ColourTypeFits(TPixelFormat Format, int ColourType) {
    static const int kColourType[] = {0, 4, 2, 6, 3};
    return ColourType == kColourType[static_cast<int>(Format)] ||
           (Format == TPixelFormat::GreyAlpha && ColourType == 6);
}

std::uint32_t Big32(const std::vector<std::byte>& File, std::size_t At) {
    std::uint32_t Value = 0;
    for (std::size_t Byte = At; Byte < At + 4; ++Byte) {
        Value = Value << 8 | std::to_integer<std::uint32_t>(File[Byte]);
    }
    return Value;
}

class RoundTripTest : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(RoundTripTest, EveryPixelComesBack) {
    const TPixelImage& Image = GetParam().Image;
    const std::vector<std::byte> File = EncodePng(Image);
    ASSERT_GE(File.size(), 33u);
    EXPECT_EQ(std::memcmp(File.data(), kSignature.data(), 8), 0);
    EXPECT_EQ(Big32(File, 16), Image.Width);
    EXPECT_EQ(Big32(File, 20), Image.Height);
    EXPECT_EQ(std::to_integer<int>(File[24]), 8) << "bits a sample";
    const int ColourType = std::to_integer<int>(File[25]);
    EXPECT_TRUE(ColourTypeFits(Image.Format, ColourType)) << "colour type " << ColourType;

    const TPixelImage Back = DecodePng(File);
    EXPECT_EQ(Back.Width, Image.Width);
    EXPECT_EQ(Back.Height, Image.Height);
    EXPECT_EQ(Back.Format, TPixelFormat::Rgba);
    EXPECT_EQ(Back.Pixels, ExpectedRgba(Image));
}

INSTANTIATE_TEST_SUITE_P(Images, RoundTripTest, ::testing::ValuesIn(RoundTripCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(EncodePng, AnImageOfOneColourIsCompressed) {
    TPixelImage Image{300, 200, TPixelFormat::Rgba, TBytes(300 * 200 * 4, 0x5A), {}};
    EXPECT_LT(EncodePng(Image).size(), 2000u) << "240,000 bytes of pixels";
}

struct TFileCase {
    const char* Name;
    std::string File;
    std::uint32_t Width;
    std::uint32_t Height;
    TBytes Rgba;
};

// Samples that differ in every byte; 16-bit ones whose high byte is the nearest 8-bit value too.
std::vector<std::uint16_t> SamplesOf(std::size_t Count, int Depth) {
    std::vector<std::uint16_t> Samples;
    for (std::size_t At = 0; At < Count; ++At) {
        const std::uint16_t Byte = static_cast<std::uint8_t>(At * 47 + 3);
        Samples.push_back(Depth == 16  ? static_cast<std::uint16_t>(Byte << 8 | (Byte ^ 0x55))
                          : Depth == 8 ? Byte
                                       : static_cast<std::uint16_t>(Byte % (1 << Depth)));
    }
    return Samples;
}

// The RGBA pixels of Raster, whose samples are 8 bits or fewer (16: their high bytes), through
// Palette (RGB) and the alphas of Transparency for colour type 3.
TBytes RgbaOf(const TRaster& Raster, const TBytes& Palette = {}, const TBytes& Transparency = {}) {
    const int Channels = ChannelsOf(Raster.ColourType);
    const auto Scaled = [&](std::uint16_t Sample) {
        return static_cast<std::uint8_t>(
            Raster.Depth == 16 ? Sample >> 8 : Sample * 255 / ((1 << Raster.Depth) - 1));
    };
    TBytes Out;
    for (std::size_t At = 0; At < Raster.Samples.size(); At += static_cast<std::size_t>(Channels)) {
        const std::uint16_t* S = &Raster.Samples[At];
        switch (Raster.ColourType) {
        case 0:
            Out.insert(Out.end(), {Scaled(S[0]), Scaled(S[0]), Scaled(S[0]), 0xFF});
            break;
        case 2:
            Out.insert(Out.end(), {Scaled(S[0]), Scaled(S[1]), Scaled(S[2]), 0xFF});
            break;
        case 3:
            Out.insert(Out.end(),
                       {Palette[S[0] * 3u], Palette[S[0] * 3u + 1], Palette[S[0] * 3u + 2],
                        S[0] < Transparency.size() ? Transparency[S[0]] : std::uint8_t{0xFF}});
            break;
        case 4:
            Out.insert(Out.end(), {Scaled(S[0]), Scaled(S[0]), Scaled(S[0]), Scaled(S[1])});
            break;
        default:
            Out.insert(Out.end(), {Scaled(S[0]), Scaled(S[1]), Scaled(S[2]), Scaled(S[3])});
        }
    }
    return Out;
}

TRaster MakeRaster(std::uint32_t Width, std::uint32_t Height, int ColourType, int Depth) {
    const std::size_t Count = std::size_t{Width} * Height * ChannelsOf(ColourType);
    return {Width, Height, ColourType, Depth, SamplesOf(Count, Depth), false, {}};
}

TFileCase FileCase(const char* Name, const TRaster& Raster, std::size_t IdatSize = 1 << 20) {
    return {Name, PngFile(Raster, "", IdatSize), Raster.Width, Raster.Height, RgbaOf(Raster)};
}

std::vector<TFileCase> FileCases() {
    TRaster Interlaced = MakeRaster(7, 7, 2, 8);
    Interlaced.Interlaced = true;
    TRaster InterlacedBits = MakeRaster(9, 9, 0, 2);
    InterlacedBits.Interlaced = true;
    TRaster Filtered = MakeRaster(6, 5, 6, 8);
    Filtered.Filters = {0, 1, 2, 3, 4};
    TRaster Palette = MakeRaster(5, 3, 3, 4);
    for (std::uint16_t& Index : Palette.Samples) {
        Index %= 6;
    }
    const TBytes Colours = {1,   2,   3,   40,  50,  60,  70,  80,  90,
                            100, 110, 120, 130, 140, 150, 250, 251, 252};
    const TBytes Alphas = {0, 128, 255, 7};
    const std::string Chunks = Chunk("PLTE", std::string(Colours.begin(), Colours.end())) +
                               Chunk("tRNS", std::string(Alphas.begin(), Alphas.end()));
    // A private chunk that no decoder knows: it is passed over, even when its CRC is wrong.
    const std::string Private = Chunk("prIv", "any bytes");
    std::string BadPrivate = Private;
    BadPrivate.back() = static_cast<char>(BadPrivate.back() ^ 1);
    return {
        FileCase("rgba_16_bits_a_sample", MakeRaster(3, 2, 6, 16)),
        FileCase("rgb_16_bits_a_sample", MakeRaster(2, 3, 2, 16)),
        FileCase("grey_1_bit_10_across", MakeRaster(10, 3, 0, 1)),
        FileCase("grey_4_bits", MakeRaster(3, 2, 0, 4)),
        FileCase("grey_alpha_8_bits", MakeRaster(3, 3, 4, 8)),
        FileCase("rgb_interlaced_in_idat_chunks_of_20", Interlaced, 20),
        FileCase("grey_2_bits_interlaced", InterlacedBits),
        FileCase("rgba_every_filter_type", Filtered),
        {"palette_4_bits_with_trns", PngFile(Palette, Chunks), 5, 3,
         RgbaOf(Palette, Colours, Alphas)},
        {"private_chunk_before_the_image", PngFile(Filtered, Private), 6, 5, RgbaOf(Filtered)},
        {"private_chunk_with_a_wrong_crc", PngFile(Filtered, BadPrivate), 6, 5, RgbaOf(Filtered)},
    };
}

class FileTest : public ::testing::TestWithParam<TFileCase> {};

TEST_P(FileTest, ReadsAsItsPixels) {
    const TFileCase& Case = GetParam();
    const TPixelImage Image = DecodePng(AsBytes(Case.File));
    EXPECT_EQ(Image.Width, Case.Width);
    EXPECT_EQ(Image.Height, Case.Height);
    EXPECT_EQ(Image.Format, TPixelFormat::Rgba);
    EXPECT_EQ(Image.Pixels, Case.Rgba);
}

INSTANTIATE_TEST_SUITE_P(Files, FileTest, ::testing::ValuesIn(FileCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TRefusalCase {
    const char* Name;
    std::string Bytes;
    // The whole text, or "" for any text starting with kRefusedPrefix.
    std::string Text;
};

std::vector<TRefusalCase> RefusalCases() {
    const std::string Good = PngFile(MakeRaster(40, 30, 2, 8));
    std::string BadCrc = Good;
    BadCrc[29] = static_cast<char>(BadCrc[29] ^ 1);
    std::string BadDataCrc = Good;
    BadDataCrc[Good.size() - 13] = static_cast<char>(BadDataCrc[Good.size() - 13] ^ 0x80);
    std::string Unix = Good;
    Unix.erase(4, 1); // "\r\n" became "\n", as a text-mode copy leaves it
    const std::string NoImage = kSignature + Header(4, 4, 8, 2) + Chunk("IEND", "");
    const std::string Huge = kSignature + Header(100000, 100000, 8, 2) +
                             Chunk("IDAT", StoredZlib(std::string(301, '\0'))) + Chunk("IEND", "");
    const std::string Rows = ImageData(MakeRaster(40, 30, 2, 8));
    const std::string HalfImage = kSignature + Header(40, 30, 8, 2) +
                                  Chunk("IDAT", StoredZlib(Rows.substr(0, Rows.size() / 2))) +
                                  Chunk("IEND", "");
    const std::string NoZlib = kSignature + Header(40, 30, 8, 2) +
                               Chunk("IDAT", std::string(64, '\x5A')) + Chunk("IEND", "");
    const std::string NotAPng = "it is not a PNG file";
    return {
        {"empty", "", NotAPng},
        {"gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13), NotAPng},
        {"signature_after_a_text_mode_copy", Unix, NotAPng},
        {"signature_only", kSignature, ""},
        {"cut_in_its_image_data", Good.substr(0, Good.size() / 2), ""},
        {"no_end_chunk", Good.substr(0, Good.size() - 12), ""},
        {"image_data_of_half_the_rows", HalfImage, ""},
        {"image_data_that_is_no_zlib_stream", NoZlib, ""},
        {"header_with_a_wrong_crc", BadCrc, ""},
        {"image_data_with_a_wrong_crc", BadDataCrc, ""},
        {"no_image_data", NoImage, ""},
        {"depth_4_for_rgb", kSignature + Header(4, 4, 4, 2) + Good.substr(33), ""},
        {"header_claims_100000x100000", Huge, ""},
        {"one_past_the_widest_read", PngFile(MakeRaster(32769, 1, 0, 8)), ""},
    };
}

class RefusalTest : public ::testing::TestWithParam<TRefusalCase> {};

TEST_P(RefusalTest, IsAPngErrorNamingWhy) {
    const TRefusalCase& Case = GetParam();
    try {
        DecodePng(AsBytes(Case.Bytes));
        FAIL() << "it was read";
    } catch (const TPngError& Error) {
        if (Case.Text.empty()) {
            EXPECT_EQ(std::string(Error.what()).rfind(kRefusedPrefix, 0), 0u) << Error.what();
        } else {
            EXPECT_EQ(Error.what(), Case.Text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, RefusalTest, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

struct TEncodeRefusalCase {
    const char* Name;
    TPixelImage Image;
};

class EncodeRefusalTest : public ::testing::TestWithParam<TEncodeRefusalCase> {};

TEST_P(EncodeRefusalTest, IsAPngError) {
    try {
        EncodePng(GetParam().Image);
        FAIL() << "it was written";
    } catch (const TPngError& Error) {
        EXPECT_EQ(std::string(Error.what()).rfind(kRefusedPrefix, 0), 0u) << Error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, EncodeRefusalTest,
    ::testing::Values(
        TEncodeRefusalCase{"no_columns", {0, 4, TPixelFormat::Rgb, {}, {}}},
        TEncodeRefusalCase{"no_rows", {4, 0, TPixelFormat::Grey, {}, {}}},
        TEncodeRefusalCase{"indexed_without_a_palette", {2, 1, TPixelFormat::Indexed, {0, 0}, {}}},
        TEncodeRefusalCase{"palette_of_257_entries",
                           {2, 1, TPixelFormat::Indexed, {0, 1}, TBytes(257 * 4, 9)}},
        // libpng would read it back as opaque black, the Windows codec as transparent.
        TEncodeRefusalCase{"index_past_the_palette",
                           {2, 1, TPixelFormat::Indexed, {0, 2}, TBytes(2 * 4, 9)}},
        TEncodeRefusalCase{"fewer_pixels_than_its_size",
                           {3, 2, TPixelFormat::Rgb, TBytes(3 * 3, 1), {}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

#ifdef _WIN32
// COM on the thread of a call: WIC's side of the codec leaves it as it found it. Each case runs on
// a thread of its own, in the apartment it names or in none, and asks COM afterwards what the
// thread is in: a single-threaded apartment can be entered again (S_OK when the thread was in
// none, S_FALSE when it still is in one), a multithreaded one cannot (RPC_E_CHANGED_MODE).
struct TApartmentCase {
    const char* Name;
    bool Initialised;
    DWORD Model;
    HRESULT Afterwards;
};

class ComApartmentTest : public ::testing::TestWithParam<TApartmentCase> {};

TEST_P(ComApartmentTest, IsAsTheCallFoundIt) {
    const TApartmentCase& Case = GetParam();
    HRESULT Before = S_OK, Afterwards = S_OK;
    TBytes Pixels;
    const TPixelImage Image = Varied(3, 2, TPixelFormat::Rgba);
    std::thread Worker([&] {
        if (Case.Initialised) {
            Before = CoInitializeEx(nullptr, Case.Model);
        }
        try {
            Pixels = DecodePng(EncodePng(Image)).Pixels;
        } catch (const TError&) {
        }
        Afterwards = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(Afterwards)) {
            CoUninitialize();
        }
        if (Case.Initialised && SUCCEEDED(Before)) {
            CoUninitialize();
        }
    });
    Worker.join();
    ASSERT_EQ(Before, S_OK);
    EXPECT_EQ(Pixels, Image.Pixels);
    EXPECT_EQ(Afterwards, Case.Afterwards);
}

INSTANTIATE_TEST_SUITE_P(
    Threads, ComApartmentTest,
    ::testing::Values(TApartmentCase{"without_com", false, 0, S_OK},
                      TApartmentCase{"single_threaded", true, COINIT_APARTMENTTHREADED, S_FALSE},
                      TApartmentCase{"multithreaded", true, COINIT_MULTITHREADED,
                                     RPC_E_CHANGED_MODE}),
    [](const auto& Info) { return std::string(Info.param.Name); });
#endif

} // namespace
} // namespace quorvin
