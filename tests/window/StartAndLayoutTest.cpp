/*
 * Checks a main window that has not run anything yet: its texts, its font, its tab order and where
 * its controls go when the client area changes size. The tests read the form's own properties and,
 * where Qt's view matters, cast Handle() to the QWidget behind a control. The fixture makes a new
 * form for each test, so a size set in one is not seen by the next. The last test needs no main
 * window: it builds a faulty definition of its own and counts the application's widgets around the
 * attempt.
 */
#include "tests/window/WindowFixture.h"
#include "window/FrmMainDef.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>

namespace quorvin::test {
namespace {

using TStartAndLayout = TWindowTest;

TEST_F(TStartAndLayout, OpensIdleWithEveryTextInPlace) {
    EXPECT_EQ(Form.Caption(), "Распаковщик PAK файлов v1.0 для игры Kelvarn (Зорвельд)");
    EXPECT_EQ(Form.ClientSize(), (TSize{672, 530}));
    EXPECT_EQ(Form.edtPak.Text(), "");
    EXPECT_EQ(Form.edtExt.Text(), "");
    EXPECT_EQ(Form.btnExtract.Caption(), "Распаковать");
    EXPECT_EQ(Form.prgInfo.Position(), 0);
    EXPECT_EQ(Form.prgInfo.Max(), 100);
    EXPECT_EQ(Form.stsInfo.SimpleText(), "");
    EXPECT_TRUE(Form.Stopped());
    EXPECT_EQ(Form.grpFile.Caption(), "Файлы");
    EXPECT_EQ(Form.grpCom.Caption(), "Команды");
    EXPECT_EQ(Form.grpLog.Caption(), "Информация:");
    EXPECT_EQ(Form.lblPAK.Caption(), "PAK Файл: ");
    EXPECT_EQ(Form.lblExt.Caption(), "Извлечь в:");
    EXPECT_EQ(Form.btnPak.Caption(), "...");
    EXPECT_EQ(Form.btnExt.Caption(), "...");

    // The whole list is compared, so blank lines and their places count, the closing one too. The
    // models.pak text is a single line: its two adjacent literals are joined.
    const std::vector<std::string> Help = {
        "Распаковывает:",
        "",
        "sound.pak - wav & mp3 файлы",
        "",
        "models.pak - 3D Studio модельки смешаные с самодельным заголовком разделяйте вручную "
        "HEX-редактором :-)",
        "",
        "texture.pak - tga текстуры + заголовок, аналогично разделяйте вручную если получится :-/",
        "",
        "остальные не поддерживаются.",
        ""};
    EXPECT_EQ(Form.memLog.Lines(), Help);
}

TEST_F(TStartAndLayout, UsesAnElevenPixelFontThatRendersCyrillic) {
    const QFont Font = static_cast<QWidget*>(Form.Handle())->font();
    EXPECT_EQ(Font.pixelSize(), 11);
    const QFontMetrics Metrics(Font);
    // The range includes the literal's closing zero, which the condition below leaves out.
    for (const char16_t Letter : u"ЖЩЯжщя") {
        if (Letter != 0) {
            EXPECT_TRUE(Metrics.inFont(QChar(Letter))) << QFontInfo(Font).family().toStdString();
        }
    }
    // The labels' texts fit the places they were designed for.
    EXPECT_LE(Metrics.horizontalAdvance(QStringLiteral("Извлечь в:")), 55);
}

TEST_F(TStartAndLayout, TabMovesThroughTheControlsInTheirOrder) {
    const std::vector<TControl*> Expected = {&Form.edtPak, &Form.btnPak,     &Form.edtExt,
                                             &Form.btnExt, &Form.btnExtract, &Form.memLog};
    // Tab skips what takes no focus from it (group boxes, labels, the bars).
    const auto NextTabStop = [](QWidget* From) {
        QWidget* Next = From->nextInFocusChain();
        // The focus chain is a ring of all the window's widgets, whether they take focus or not.
        // TabFocus is a single bit, so a widget with StrongFocus stops the search and one with
        // only ClickFocus does not.
        while ((Next->focusPolicy() & Qt::TabFocus) == 0) {
            Next = Next->nextInFocusChain();
        }
        return Next;
    };
    // Six controls make five pairs; the step from the last back to the first is not checked.
    for (std::size_t i = 1; i < Expected.size(); ++i) {
        EXPECT_EQ(NextTabStop(static_cast<QWidget*>(Expected[i - 1]->Handle())),
                  static_cast<QWidget*>(Expected[i]->Handle()))
            << Expected[i - 1]->Name();
    }
}

TEST_F(TStartAndLayout, ControlsFollowTheWindowsSize) {
    Form.SetClientSize({772, 580}); // 100 wider, 50 taller
    // Bounds are left, top, width and height within the parent. For btnPak the new centre 625.4
    // less half its width, 10.5, gives 614.9, so 615. The bars stay stacked at the bottom: 545 +
    // 16 = 561, and 561 + 19 = 580, the new height.
    const struct {
        TControl* Control;
        TRect Bounds;
    } Cases[] = {
        {&Form.grpFile, {5, 5, 652, 81}},
        {&Form.edtPak, {75, 20, 542, 21}},
        {&Form.edtExt, {75, 50, 542, 21}},
        {&Form.lblPAK, {15, 23, 59, 13}},
        // 529.5 of 552 is the same share as 625.4 of 652: the centre moves 95.9 pixels.
        {&Form.btnPak, {615, 20, 21, 21}},
        {&Form.btnExt, {615, 50, 21, 21}},
        {&Form.grpCom, {661, 5, 106, 81}},
        {&Form.btnExtract, {10, 20, 86, 25}},
        {&Form.grpLog, {5, 90, 762, 450}},
        {&Form.memLog, {10, 20, 742, 420}},
        {&Form.prgInfo, {0, 545, 772, 16}},
        {&Form.stsInfo, {0, 561, 772, 19}},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Case.Control->BoundsRect(), Case.Bounds) << Case.Control->Name();
        // The widget's real geometry is compared as well, so the bounds the form reports cannot
        // drift from what Qt lays out.
        const QRect Native = static_cast<QWidget*>(Case.Control->Handle())->geometry();
        EXPECT_EQ(Native,
                  QRect(Case.Bounds.Left, Case.Bounds.Top, Case.Bounds.Width, Case.Bounds.Height))
            << Case.Control->Name();
    }
    // The way back must give the design's places again, with nothing left over from rounding 614.9
    // to 615.
    Form.SetClientSize({672, 530});
    EXPECT_EQ(Form.btnPak.BoundsRect(), (TRect{519, 20, 21, 21}));
    EXPECT_EQ(Form.prgInfo.BoundsRect(), (TRect{0, 495, 672, 16}));
}

// A form whose definition fails half way (a control inside a parent that is not there) leaves
// no window of its own behind.
TEST(TFormDefinition, AFormThatCannotBeMadeLeavesNoWindow) {
    // grpBox is valid and comes first; btnLost names a parent that no entry defines.
    const TComponentDef Components[] = {
        {.Name = "grpBox", .Kind = TComponentKind::GroupBox, .Place = {5, 5, 100, 50}},
        {.Name = "btnLost", .Kind = TComponentKind::Button, .Parent = "grpNone"},
    };
    const TFormDef Def = {.Name = "FrmBroken",
                          .Caption = "broken",
                          .ClientSize = {200, 100},
                          .OuterSize = {208, 127},
                          .FontName = "MS Sans Serif",
                          .FontPixels = 11,
                          .Icon = nullptr,
                          .OnCreate = {},
                          .Components = Components};
    // allWidgets() covers hidden widgets and children too, so a leftover of either kind changes
    // the count.
    const auto WindowsBefore = QApplication::allWidgets().size();
    // When a constructor throws, C++ does not run that object's own destructor, so the cleanup
    // cannot be left to the destructor of TForm.
    EXPECT_THROW(TForm Broken(Def), std::logic_error);
    EXPECT_EQ(QApplication::allWidgets().size(), WindowsBefore);
}

} // namespace
} // namespace quorvin::test
