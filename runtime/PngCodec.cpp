/*
 * Checks images and PNG headers without decoding a pixel. CheckPixelImage measures an image's
 * buffers against its size and format, with BytesPerPixel giving the row length. ReadPngHeader
 * only picks fields out of a file's first 29 bytes and judges none of them; its result is what
 * CheckPngLimits holds against the caller's limits. Both checks return quietly or throw TPngError
 * with a translated reason.
 */
#include "runtime/PngCodec.h"

#include "runtime/NumberText.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quorvin {

std::size_t BytesPerPixel(TPixelFormat Format) {
    switch (Format) {
    case TPixelFormat::Grey:
    case TPixelFormat::Indexed:
        return 1;
    case TPixelFormat::GreyAlpha:
        return 2;
    case TPixelFormat::Rgb:
        return 3;
    case TPixelFormat::Rgba:
        break;
    }
    return 4;
}

void CheckPixelImage(const TPixelImage& Image) {
    const auto Refuse = [](const std::string& Reason) {
        throw TPngError(FormatText(Tr("the PNG codec refused it: {0}"), {Reason}));
    };
    // Has to come first: the division by Height below needs it non-zero, and max_element needs at
    // least one pixel to point at.
    if (Image.Width == 0 || Image.Height == 0) {
        Refuse(Tr("the image has no pixels"));
    }
    const std::uint64_t RowBytes = std::uint64_t{Image.Width} * BytesPerPixel(Image.Format);
    const bool Indexed = Image.Format == TPixelFormat::Indexed;
    const bool PaletteFits =
        !Indexed || (!Image.Palette.empty() && Image.Palette.size() <= 256 * 4 &&
                     Image.Palette.size() % 4 == 0);
    // The division is tested before the product is formed, so RowBytes * Height cannot wrap. A 3 x
    // 2 Rgb image has rows of 9 bytes and must hold exactly 18.
    if (!PaletteFits || RowBytes > SIZE_MAX / Image.Height ||
        Image.Pixels.size() != RowBytes * Image.Height) {
        Refuse(Tr("the image's pixels do not match its size and format"));
    }
    // An index past the palette reads back as one codec's guess or another's.
    if (Indexed &&
        *std::max_element(Image.Pixels.begin(), Image.Pixels.end()) >= Image.Palette.size() / 4) {
        Refuse(Tr("an index of the image lies past its palette"));
    }
}

namespace {

std::uint32_t BigEndian32(std::span<const std::byte> Bytes, std::size_t At) {
    std::uint32_t Value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The first byte ends up highest: 00 00 01 2C gives 1, then 1 << 8 | 0x2C = 300.
        Value = Value << 8 | std::to_integer<std::uint32_t>(Bytes[At + i]);
    }
    return Value;
}

} // namespace

std::optional<TPngHeader> ReadPngHeader(std::span<const std::byte> Bytes) {
    static constexpr unsigned char kStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                               0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    constexpr std::size_t kIhdrEnd = sizeof kStart + 13;
    // The length is tested first, which keeps memcmp and the fixed offsets below inside Bytes.
    if (Bytes.size() < kIhdrEnd || std::memcmp(Bytes.data(), kStart, sizeof kStart) != 0) {
        return std::nullopt;
    }
    const std::size_t At = sizeof kStart;
    TPngHeader Header;
    Header.Width = BigEndian32(Bytes, At);
    Header.Height = BigEndian32(Bytes, At + 4);
    Header.BitDepth = std::to_integer<std::uint8_t>(Bytes[At + 8]);
    Header.ColourType = std::to_integer<std::uint8_t>(Bytes[At + 9]);
    Header.Interlaced = std::to_integer<std::uint8_t>(Bytes[At + 12]) != 0;
    return Header;
}

void CheckPngLimits(const TPngHeader& Header, const TPngLimits& Limits) {
    const auto Refuse = [](const std::string& Reason) {
        throw TPngError(FormatText(Tr("the PNG codec refused it: {0}"), {Reason}));
    };
    const std::string Width = IntToStr(Header.Width);
    const std::string Height = IntToStr(Header.Height);
    if (Header.Width > Limits.MostWidth || Header.Height > Limits.MostHeight) {
        Refuse(
            FormatText(Tr("the image is {0} x {1} pixels, more than {2} across or {3} down"),
                       {Width, Height, IntToStr(Limits.MostWidth), IntToStr(Limits.MostHeight)}));
    }
    // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass. An image of
    // exactly MostPixels is accepted.
    if (std::uint64_t{Header.Width} * Header.Height > Limits.MostPixels) {
        Refuse(FormatText(Tr("the image is {0} x {1} pixels, more than the {2} that can be read"),
                          {Width, Height, IntToStr(static_cast<std::int64_t>(Limits.MostPixels))}));
    }
}

} // namespace quorvin
