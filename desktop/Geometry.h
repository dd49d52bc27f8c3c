#pragma once

// Places and sizes in pixels.

namespace quorvin {

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

// Left, top, width and height, within the parent's client area.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    TSize Size() const { return {Width, Height}; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Designs are drawn at 96 pixels to the inch; a screen of more shows them larger, in proportion.
inline constexpr int kDesignPixelsPerInch = 96;

// A length of the design on a screen of PixelsPerInch, to the nearest pixel.
constexpr int ScaleToScreen(int Length, int PixelsPerInch) {
    const long long Scaled = static_cast<long long>(Length) * PixelsPerInch;
    const long long Half = kDesignPixelsPerInch / 2;
    return static_cast<int>(Scaled >= 0 ? (Scaled + Half) / kDesignPixelsPerInch
                                        : -((-Scaled + Half) / kDesignPixelsPerInch));
}

constexpr TSize ScaleToScreen(TSize Size, int PixelsPerInch) {
    return {ScaleToScreen(Size.Width, PixelsPerInch), ScaleToScreen(Size.Height, PixelsPerInch)};
}

// Each of the four figures scaled on its own, as the system scales a dialog's: a width within a
// pixel of its share whatever the place.
constexpr TRect ScaleToScreen(const TRect& Rect, int PixelsPerInch) {
    return {ScaleToScreen(Rect.Left, PixelsPerInch), ScaleToScreen(Rect.Top, PixelsPerInch),
            ScaleToScreen(Rect.Width, PixelsPerInch), ScaleToScreen(Rect.Height, PixelsPerInch)};
}

} // namespace quorvin
