// The font of a form's controls.

#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"

namespace quorvin::win32 {

namespace {

// The face the definition names wherever it shows Cyrillic; else this one, of the same design.
constexpr const wchar_t* kCyrillicFace = L"Microsoft Sans Serif";

TFontHandle MakeFont(const std::wstring& Face, int Pixels) {
    return TFontHandle(CreateFontW(-Pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                   DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                   DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Face.c_str()));
}

// A bitmap font has the letters of one code page, that of the system's language: the
// "MS Sans Serif" of a western system has no Cyrillic.
bool ShowsCyrillic(HFONT Font) {
    HDC Screen = GetDC(nullptr);
    if (Screen == nullptr) {
        return true;
    }
    HGDIOBJ Before = SelectObject(Screen, Font);
    FONTSIGNATURE Signature{};
    const int Charset = GetTextCharsetInfo(Screen, &Signature, 0);
    SelectObject(Screen, Before);
    ReleaseDC(nullptr, Screen);
    return Charset == RUSSIAN_CHARSET || (Signature.fsCsb[0] & FS_CYRILLIC) != 0;
}

// The design's font is one of whole points (11 pixels at 96 to the inch are 8 points), and it
// has the pixels of those points on every screen, as the system's own dialog fonts do: 16 at 144
// pixels to the inch, where the 11 pixels scaled would give 17 and texts would outgrow controls
// that grow by half.
int FontPixelsFor(int DesignPixels, int PixelsPerInch) {
    constexpr int kPointsPerInch = 72;
    const int Points =
        (DesignPixels * kPointsPerInch + kDesignPixelsPerInch / 2) / kDesignPixelsPerInch;
    return MulDiv(Points, PixelsPerInch, kPointsPerInch);
}

} // namespace

TFontHandle MakeFormFont(const TFormDef& Def, int PixelsPerInch) {
    const int Pixels = FontPixelsFor(Def.FontPixels, PixelsPerInch);
    TFontHandle Font = MakeFont(ToWide(Def.FontName), Pixels);
    if (Font && ShowsCyrillic(Font.get())) {
        return Font;
    }
    TFontHandle Other = MakeFont(kCyrillicFace, Pixels);
    return Other ? std::move(Other) : std::move(Font);
}

} // namespace quorvin::win32
