#include "runtime/PngCodec.h"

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

} // namespace quorvin
