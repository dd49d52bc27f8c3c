// The Win32 window on a screen of 144 pixels to the inch (tests/windows/on-screen.sh sets the
// prefix so): every control where the 96-dpi design puts it, times 1.5, every text inside its
// control; and the move to a screen of 192, after which the anchors still hold. The program
// carries the manifest of quorvin.exe, which declares the awareness.

#include "desktop/TApplication.h"
#include "desktop/win32/Win32Support.h"
#include "runtime/win32/WideText.h"
#include "window/FrmMainDef.h"
#include "window/TFrmMain.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

namespace quorvin {

void PrintTo(const TRect& Rect, std::ostream* Out) {
    *Out << Rect.Left << "," << Rect.Top << " " << Rect.Width << "x" << Rect.Height;
}

namespace test {
namespace {

constexpr int kScreenPixelsPerInch = 144;

// Where a control's window is, in its parent's client coordinates.
TRect PlaceOf(HWND Window) {
    RECT Rect{};
    GetWindowRect(Window, &Rect);
    MapWindowPoints(nullptr, GetParent(Window), reinterpret_cast<POINT*>(&Rect), 2);
    return {Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top};
}

// The design's place at Scale (in halves: 3 for 1.5), exact to half a pixel.
void ExpectScaled(const TRect& Seen, const TRect& Design, int Halves, std::string_view Name) {
    const auto Near = [](int Seen, int DesignValue, int Halves) {
        return std::abs(2 * Seen - DesignValue * Halves) <= 2; // within a pixel
    };
    EXPECT_TRUE(Near(Seen.Left, Design.Left, Halves) && Near(Seen.Top, Design.Top, Halves) &&
                Near(Seen.Width, Design.Width, Halves) && Near(Seen.Height, Design.Height, Halves))
        << Name << " at " << Seen.Left << "," << Seen.Top << " " << Seen.Width << "x" << Seen.Height
        << " for the design's " << Design.Left << "," << Design.Top << " " << Design.Width << "x"
        << Design.Height << " times " << Halves / 2.0;
}

// The extent of a control's text in the font the control shows it in.
SIZE TextExtent(HWND Control) {
    const std::wstring Text = win32::ToWide(win32::WindowText(Control));
    HDC Context = GetDC(Control);
    HGDIOBJ Before =
        SelectObject(Context, reinterpret_cast<HGDIOBJ>(SendMessageW(Control, WM_GETFONT, 0, 0)));
    SIZE Extent{};
    GetTextExtentPoint32W(Context, Text.c_str(), static_cast<int>(Text.size()), &Extent);
    SelectObject(Context, Before);
    ReleaseDC(Control, Context);
    return Extent;
}

int FontHeightOf(HWND Control) {
    LOGFONTW Font{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Control, WM_GETFONT, 0, 0)), sizeof Font,
               &Font);
    return std::abs(Font.lfHeight);
}

class TWin32PixelsPerInch : public ::testing::Test {
protected:
    int Argc = 1;
    char Name[24] = "window_win32_dpi_tests";
    char* Argv[2] = {Name, nullptr};
    TApplication App{Argc, Argv};
    TFrmMain& Form = MakeForm(App);

    static TFrmMain& MakeForm(TApplication& App) {
        App.SetTitle("Quorvin");
        TFrmMain& Made = App.CreateForm<TFrmMain>();
        Made.Show();
        return Made;
    }

    HWND WindowOf(std::string_view Control) const {
        return win32::Hwnd(Form.Find<TControl>(Control));
    }

    // Every control against the design at Halves / 2.
    void ExpectDesignScaled(int Halves) const {
        for (const TComponentDef& Def : kFrmMainDef.Components) {
            if (Def.Kind != TComponentKind::OpenDialog) {
                ExpectScaled(PlaceOf(WindowOf(Def.Name)), Def.Place, Halves, Def.Name);
            }
        }
    }
};

TEST_F(TWin32PixelsPerInch, TheDesignIsScaledToTheScreenAndEveryTextFits) {
    HDC Screen = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(Screen, LOGPIXELSY), kScreenPixelsPerInch)
        << "the prefix was not set to 144 pixels to the inch";
    ReleaseDC(nullptr, Screen);

    const TSize Client = Form.ClientSize();
    ExpectScaled({0, 0, Client.Width, Client.Height},
                 {0, 0, kFrmMainDef.ClientSize.Width, kFrmMainDef.ClientSize.Height}, 3,
                 "the client area");
    ExpectDesignScaled(3);

    for (const TComponentDef& Def : kFrmMainDef.Components) {
        if (Def.Kind == TComponentKind::OpenDialog) {
            continue;
        }
        SCOPED_TRACE(Def.Name);
        HWND Control = WindowOf(Def.Name);
        EXPECT_EQ(FontHeightOf(Control), 16); // 8 points, 11 pixels at 96
        const SIZE Extent = TextExtent(Control);
        const TRect Place = PlaceOf(Control);
        EXPECT_LE(Extent.cy, Place.Height);
        if (Def.Kind == TComponentKind::Label || Def.Kind == TComponentKind::Button) {
            EXPECT_LE(Extent.cx, Place.Width) << win32::WindowText(Control);
        } else if (Def.Kind == TComponentKind::GroupBox) {
            // The caption sits on the frame, a few pixels in from either side.
            EXPECT_LE(Extent.cx + 2 * ScaleToScreen(8, kScreenPixelsPerInch), Place.Width);
        }
    }
}

TEST_F(TWin32PixelsPerInch, AMoveToAScreenOfOtherPixelsPerInchLaysTheFormOutAnewAndAnchorsHold) {
    // The system's message, as it comes when the window is dragged onto a 192-dpi screen: the
    // window's new rectangle is the one suggested.
    RECT Outer{};
    RECT Client{};
    HWND Window = win32::Hwnd(Form);
    GetWindowRect(Window, &Outer);
    GetClientRect(Window, &Client);
    const TSize Design = kFrmMainDef.ClientSize;
    RECT Suggested = Outer;
    Suggested.right += 2 * Design.Width - Client.right;
    Suggested.bottom += 2 * Design.Height - Client.bottom;
    SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&Suggested));

    EXPECT_EQ(Form.ClientSize(), (TSize{2 * Design.Width, 2 * Design.Height}));
    ExpectDesignScaled(4);
    EXPECT_EQ(FontHeightOf(WindowOf("btnExtract")), 21);
    EXPECT_EQ(FontHeightOf(WindowOf("memLog")), 21);

    // A larger window then: what is anchored to an edge keeps its distance to it, what is
    // anchored to both stretches.
    const struct {
        const char* Name;
        int Left, Top, Width, Height; // how far each moved or grew
    } Cases[] = {
        {"grpFile", 0, 0, 100, 0},  {"edtPak", 0, 0, 100, 0},   {"grpCom", 100, 0, 0, 0},
        {"btnExtract", 0, 0, 0, 0}, {"grpLog", 0, 0, 100, 60},  {"memLog", 0, 0, 100, 60},
        {"prgInfo", 0, 60, 100, 0}, {"stsInfo", 0, 60, 100, 0},
    };
    std::vector<TRect> Before;
    for (const auto& Case : Cases) {
        Before.push_back(PlaceOf(WindowOf(Case.Name)));
    }
    Form.SetClientSize({2 * Design.Width + 100, 2 * Design.Height + 60});
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
        const auto& Case = Cases[i];
        const TRect After = PlaceOf(WindowOf(Case.Name));
        EXPECT_EQ(After, (TRect{Before[i].Left + Case.Left, Before[i].Top + Case.Top,
                                Before[i].Width + Case.Width, Before[i].Height + Case.Height}))
            << Case.Name;
    }
}

} // namespace
} // namespace test
} // namespace quorvin
