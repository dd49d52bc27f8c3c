/*
 * Describes the main window as data: a table of components and a form definition that points to
 * it. TFrmMain passes the definition to its base class, then looks components up by their Name and
 * supplies handlers under the names in OnClick and OnCreate. These links are plain strings the
 * compiler can't check, so a name changed here must be changed in TFrmMain too.
 */
#include "window/FrmMainDef.h"

#include <array>

namespace quorvin {

// Nine line breaks make ten lines, the last one empty. The models line is two literals joined
// without a break. StartRun clears memLog, so this text is gone once the first run starts.
const std::string_view kHelpText =
    "Распаковывает:\n"
    "\n"
    "sound.pak - wav & mp3 файлы\n"
    "\n"
    "models.pak - 3D Studio модельки смешаные с самодельным заголовком разделяйте вручную "
    "HEX-редактором :-)\n"
    "\n"
    "texture.pak - tga текстуры + заголовок, аналогично разделяйте вручную если получится :-/\n"
    "\n"
    "остальные не поддерживаются.\n";

namespace {

using enum TComponentKind;

// Tied to both left and right, a control grows with its parent's width and keeps its height.
constexpr TAnchors kLeftTopRight = akLeft | akTop | akRight;
// Used for the log group and its memo, which take up the extra height when the window grows.
constexpr TAnchors kAllEdges = akLeft | akTop | akRight | akBottom;

// Places are left, top, width, height, counted from the parent's corner, or from the window's when
// no Parent is given. The parts fit together, so moving one means adjusting its neighbours: grpCom
// ends at 561 + 106 = 667, 5 short of the 672 width; grpLog ends at 90 + 400 = 490, 5 above
// prgInfo, which ends at 511 where stsInfo begins. TabOrder starts again inside each group, which
// is why edtPak, btnExtract and memLog all have 0.
const std::array kComponents = {
    TComponentDef{.Name = "grpFile",
                  .Kind = GroupBox,
                  .Place = {5, 5, 552, 81},
                  .Anchors = kLeftTopRight,
                  .Text = "Файлы",
                  .TabOrder = 0},
    TComponentDef{.Name = "lblPAK",
                  .Kind = Label,
                  .Parent = "grpFile",
                  .Place = {15, 23, 59, 13},
                  .Text = "PAK Файл: "},
    TComponentDef{.Name = "lblExt",
                  .Kind = Label,
                  .Parent = "grpFile",
                  .Place = {15, 53, 55, 13},
                  .Text = "Извлечь в:"},
    TComponentDef{.Name = "edtPak",
                  .Kind = Edit,
                  .Parent = "grpFile",
                  .Place = {75, 20, 442, 21},
                  .Anchors = kLeftTopRight,
                  .TabOrder = 0},
    TComponentDef{.Name = "btnPak",
                  .Kind = Button,
                  .Parent = "grpFile",
                  .Place = {519, 20, 21, 21},
                  .Anchors = akTop | akBottom,
                  .Text = "...",
                  .TabOrder = 1,
                  .OnClick = "btnPakClick"},
    TComponentDef{.Name = "edtExt",
                  .Kind = Edit,
                  .Parent = "grpFile",
                  .Place = {75, 50, 442, 21},
                  .Anchors = kLeftTopRight,
                  .TabOrder = 2},
    TComponentDef{.Name = "btnExt",
                  .Kind = Button,
                  .Parent = "grpFile",
                  .Place = {519, 50, 21, 21},
                  .Anchors = akTop | akBottom,
                  .Text = "...",
                  .TabOrder = 3,
                  .OnClick = "btnExtClick"},
    TComponentDef{.Name = "grpCom",
                  .Kind = GroupBox,
                  .Place = {561, 5, 106, 81},
                  .Anchors = akTop | akRight,
                  .Text = "Команды",
                  .TabOrder = 1},
    TComponentDef{.Name = "btnExtract",
                  .Kind = Button,
                  .Parent = "grpCom",
                  .Place = {10, 20, 86, 25},
                  .Text = "Распаковать",
                  .TabOrder = 0,
                  .OnClick = "btnExtractClick"},
    TComponentDef{
        .Name = "stsInfo", .Kind = StatusBar, .Place = {0, 511, 672, 19}, .Align = TAlign::Bottom},
    TComponentDef{.Name = "prgInfo",
                  .Kind = ProgressBar,
                  .Place = {0, 495, 672, 16},
                  .Align = TAlign::Bottom,
                  .TabOrder = 3},
    TComponentDef{.Name = "grpLog",
                  .Kind = GroupBox,
                  .Place = {5, 90, 662, 400},
                  .Anchors = kAllEdges,
                  .Text = "Информация:",
                  .TabOrder = 4},
    TComponentDef{.Name = "memLog",
                  .Kind = Memo,
                  .Parent = "grpLog",
                  .Place = {10, 20, 642, 370},
                  .Anchors = kAllEdges,
                  .Text = kHelpText,
                  .TabOrder = 0},
    TComponentDef{.Name = "dlgOpen",
                  .Kind = OpenDialog,
                  .Text = "PAK File (*.pak)|*.pak|All Files (*.*)|*.*",
                  .DefaultExt = "pak",
                  .Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing},
};

} // namespace

// The outer size adds 8 to the width and 27 to the height of the client area for the frame and
// title bar. A namespace-level const is private to its source file by default; the extern
// declaration in the header is what lets TFrmMain link to this one.
const TFormDef kFrmMainDef = {
    .Name = "FrmMain",
    .Caption = "Распаковщик PAK файлов v1.0 для игры Kelvarn (Зорвельд)",
    .ClientSize = {672, 530},
    .OuterSize = {680, 557},
    .FontName = "MS Sans Serif",
    .FontPixels = 11,
    .Icon = &kAppIcon,
    .OnCreate = "FormCreate",
    .Components = kComponents,
};

} // namespace quorvin
