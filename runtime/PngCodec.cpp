#include "runtime/PngCodec.h"

#include "runtime/Translation.h"

#include <algorithm>
#include <cstdint>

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
    if (Image.Width == 0 || Image.Height == 0) {
        Refuse(Tr("the image has no pixels"));
    }
    const std::uint64_t RowBytes = std::uint64_t{Image.Width} * BytesPerPixel(Image.Format);
    const bool Indexed = Image.Format == TPixelFormat::Indexed;
    const bool PaletteFits =
        !Indexed || (!Image.Palette.empty() && Image.Palette.size() <= 256 * 4 &&
                     Image.Palette.size() % 4 == 0);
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

} // namespace quorvin
