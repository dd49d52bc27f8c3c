#pragma once

// A window described as data, the way a form definition file describes it: the window's own
// properties and one row per component. The form makes its controls from these rows.

#include "desktop/Anchors.h"
#include "desktop/Geometry.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quorvin {

enum class TComponentKind {
    GroupBox,
    Label,
    Edit,
    Button,
    StatusBar,
    ProgressBar,
    Memo,
    OpenDialog
};

inline constexpr int kNoTabStop = -1;

// Options of a file-open dialog.
enum TOpenOption : unsigned {
    ofHideReadOnly = 1, // no read-only check box
    ofPathMustExist = 2,
    ofFileMustExist = 4,
    ofEnableSizing = 8, // the dialog can be resized
};

struct TComponentDef {
    std::string_view Name;
    TComponentKind Kind;
    std::string_view Parent = {}; // empty: the window itself
    TRect Place = {};
    TAnchors Anchors = akLeft | akTop;
    TAlign Align = TAlign::None;
    // The caption or initial text (lines apart by '\n' in a memo); for a file-open dialog, its
    // filter: caption and pattern of each choice, all apart by '|'.
    std::string_view Text = {};
    int TabOrder = kNoTabStop;        // within the parent
    std::string_view OnClick = {};    // name of the handler, empty for none
    std::string_view DefaultExt = {}; // file-open dialog only
    unsigned Options = 0;             // file-open dialog only: TOpenOption flags
};

// A 32 x 32 picture of 16 colours: one character per pixel, '0' to '9' and 'A' to 'F' index the
// palette, '.' is transparent.
struct TIconImage {
    std::array<std::uint32_t, 16> Palette; // 0xRRGGBB
    std::array<std::string_view, 32> Rows;
};

struct TFormDef {
    std::string_view Name;
    std::string_view Caption;
    TSize ClientSize;
    TSize OuterSize;
    std::string_view FontName;
    int FontPixels;
    const TIconImage* Icon;
    std::string_view OnCreate;
    std::span<const TComponentDef> Components;
};

} // namespace quorvin
