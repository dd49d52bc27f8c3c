// The window icon, drawn at run time from the picture in the form's definition.

#include "desktop/win32/Win32Support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quorvin::win32 {

namespace {

constexpr int kPictureSize = 32;

// 0xAARRGGBB of a pixel of the picture; transparent ones are 0.
std::uint32_t PixelAt(const TIconImage& Image, int X, int Y) {
    const char Pixel = Image.Rows[static_cast<std::size_t>(Y)][static_cast<std::size_t>(X)];
    if (Pixel == '.') {
        return 0;
    }
    const int Index = Pixel >= 'A' ? Pixel - 'A' + 10 : Pixel - '0';
    return 0xFF000000u | Image.Palette[static_cast<std::size_t>(Index) & 15];
}

// The picture at Width x Height: each pixel the mean of the picture's pixels it covers, so that
// a smaller icon keeps the thin lines as shades instead of dropping them.
std::vector<std::uint32_t> Scaled(const TIconImage& Image, int Width, int Height) {
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(Width) * Height);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            const int X0 = X * kPictureSize / Width;
            const int X1 = std::max(X0 + 1, (X + 1) * kPictureSize / Width);
            const int Y0 = Y * kPictureSize / Height;
            const int Y1 = std::max(Y0 + 1, (Y + 1) * kPictureSize / Height);
            std::array<std::uint32_t, 4> Sum{}; // alpha, and red, green, blue weighted by it
            int Count = 0;
            for (int SY = Y0; SY < Y1 && SY < kPictureSize; ++SY) {
                for (int SX = X0; SX < X1 && SX < kPictureSize; ++SX) {
                    const std::uint32_t Pixel = PixelAt(Image, SX, SY);
                    const std::uint32_t Alpha = Pixel >> 24;
                    Sum[0] += Alpha;
                    Sum[1] += (Pixel >> 16 & 0xFF) * Alpha;
                    Sum[2] += (Pixel >> 8 & 0xFF) * Alpha;
                    Sum[3] += (Pixel & 0xFF) * Alpha;
                    ++Count;
                }
            }
            if (Sum[0] == 0) {
                continue;
            }
            Pixels[static_cast<std::size_t>(Y) * Width + X] =
                Sum[0] / static_cast<std::uint32_t>(Count) << 24 | Sum[1] / Sum[0] << 16 |
                Sum[2] / Sum[0] << 8 | Sum[3] / Sum[0];
        }
    }
    return Pixels;
}

} // namespace

// A 32-bit colour bitmap with its alpha, and a mask for whatever draws without alpha: a set bit
// lets the background through.
TIconHandle MakeIcon(const TIconImage& Image, int Width, int Height) {
    const std::vector<std::uint32_t> Pixels = Scaled(Image, Width, Height);

    BITMAPV5HEADER Header{};
    Header.bV5Size = sizeof Header;
    Header.bV5Width = Width;
    Header.bV5Height = -Height; // top row first
    Header.bV5Planes = 1;
    Header.bV5BitCount = 32;
    Header.bV5Compression = BI_BITFIELDS;
    Header.bV5RedMask = 0x00FF0000;
    Header.bV5GreenMask = 0x0000FF00;
    Header.bV5BlueMask = 0x000000FF;
    Header.bV5AlphaMask = 0xFF000000;
    void* Bits = nullptr;
    HDC Screen = GetDC(nullptr);
    TBitmapHandle Colour(CreateDIBSection(Screen, reinterpret_cast<const BITMAPINFO*>(&Header),
                                          DIB_RGB_COLORS, &Bits, nullptr, 0));
    ReleaseDC(nullptr, Screen);
    if (!Colour || Bits == nullptr) {
        return nullptr;
    }
    auto* Out = static_cast<std::uint32_t*>(Bits);
    std::copy(Pixels.begin(), Pixels.end(), Out);
    GdiFlush();

    // Rows of the mask are padded to 16 bits.
    const int MaskStride = (Width + 15) / 16 * 2;
    std::vector<std::uint8_t> MaskBits(static_cast<std::size_t>(MaskStride) * Height, 0);
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            if (Pixels[static_cast<std::size_t>(Y) * Width + X] >> 24 < 0x80) {
                MaskBits[static_cast<std::size_t>(Y) * MaskStride + X / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (X % 8));
            }
        }
    }
    TBitmapHandle Mask(CreateBitmap(Width, Height, 1, 1, MaskBits.data()));
    if (!Mask) {
        return nullptr;
    }

    ICONINFO Info{};
    Info.fIcon = TRUE;
    Info.hbmMask = Mask.get();
    Info.hbmColor = Colour.get();
    // The icon keeps copies of both bitmaps; ours go at the end of this scope.
    return TIconHandle(CreateIconIndirect(&Info));
}

} // namespace quorvin::win32
