// The window on a screen Qt scales (a high-resolution one, or QT_SCALE_FACTOR): the design stays
// in Qt's device-independent pixels and the whole window grows, texts with it. CTest runs these
// at the scale of 1 and again at 2.

#include "tests/window/WindowFixture.h"
#include "window/FrmMainDef.h"

#include <QFontMetrics>
#include <QWidget>

namespace quorvin::test {
namespace {

using TScaledLayout = TWindowTest;

QWidget* WidgetOf(const TControl& Control) {
    return static_cast<QWidget*>(Control.Handle());
}

// The text a control shows on its face, if any.
std::optional<std::string> FaceText(const TForm& Form, const TComponentDef& Def) {
    switch (Def.Kind) {
    case TComponentKind::Label:
        return Form.Find<TLabel>(Def.Name).Caption();
    case TComponentKind::Button:
        return Form.Find<TButton>(Def.Name).Caption();
    case TComponentKind::GroupBox:
        return Form.Find<TGroupBox>(Def.Name).Caption();
    default:
        return std::nullopt;
    }
}

TEST_F(TScaledLayout, EveryControlLiesInItsParentApartFromItsSiblingsAndItsTextFits) {
    Form.Show();
    const double Scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    EXPECT_DOUBLE_EQ(static_cast<QWidget*>(Form.Handle())->devicePixelRatioF(), Scale)
        << "the window is not drawn at the scale asked for";

    std::vector<const TComponentDef*> Shown;
    for (const TComponentDef& Def : kFrmMainDef.Components) {
        if (Def.Kind != TComponentKind::OpenDialog) {
            Shown.push_back(&Def);
        }
    }
    for (const TComponentDef* Def : Shown) {
        SCOPED_TRACE(std::string(Def->Name));
        const QWidget* Widget = WidgetOf(Form.Find<TControl>(Def->Name));
        const QRect Place = Widget->geometry();
        EXPECT_TRUE(Widget->parentWidget()->rect().contains(Place));
        for (const TComponentDef* Other : Shown) {
            const QWidget* OtherWidget = WidgetOf(Form.Find<TControl>(Other->Name));
            if (Other != Def && OtherWidget->parentWidget() == Widget->parentWidget()) {
                EXPECT_FALSE(Place.intersects(OtherWidget->geometry())) << Other->Name;
            }
        }
        const std::optional<std::string> Text = FaceText(Form, *Def);
        if (!Text) {
            continue;
        }
        const QFontMetrics Metrics(Widget->font());
        const int Width = Metrics.horizontalAdvance(QString::fromStdString(*Text));
        EXPECT_LE(Metrics.height(), Place.height());
        // A group box's title sits on its frame, a few pixels in from either side.
        const int Margins = Def->Kind == TComponentKind::GroupBox ? 16 : 0;
        EXPECT_LE(Width + Margins, Place.width()) << *Text;
    }
}

} // namespace
} // namespace quorvin::test
