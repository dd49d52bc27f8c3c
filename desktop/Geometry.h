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

} // namespace quorvin
