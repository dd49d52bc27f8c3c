// The controls on Qt widgets.

#include "desktop/TApplication.h"
#include "desktop/TForm.h"
#include "desktop/qt/QtSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

namespace quorvin {

using qt::FromQt;
using qt::ToQt;
using qt::Widget;

namespace {

QWidget* NativeParent(TForm& Owner, TControl* Parent) {
    return static_cast<QWidget*>(Parent != nullptr ? Parent->Handle() : Owner.Handle());
}

// Qt's text document pays for every paragraph it takes several times what it pays for the
// paragraph's text, and lays out only the paragraphs it shows. So the lines a run adds go in as
// paragraphs of this many lines, parted within by line separators: each still shows as a line
// of its own, and the text reads back with a line end after each.
constexpr int kLinesPerParagraph = 16;

// Text's lines, joined in paragraphs of kLinesPerParagraph.
QString InParagraphs(QString Text) {
    int Line = 0;
    for (QChar& Char : Text) {
        if (Char == u'\n' && ++Line % kLinesPerParagraph != 0) {
            Char = QChar::LineSeparator;
        }
    }
    return Text;
}

// Makes the widget for a control, as a child of the control's parent.
template <class TWidget, class... TArgs>
TWidget* MakeWidget(TForm& Owner, TControl* Parent, TArgs&&... Args) {
    auto* Made = new TWidget(std::forward<TArgs>(Args)..., NativeParent(Owner, Parent));
    qt::PassFileDropsToForm(*Made);
    Made->show();
    return Made;
}

} // namespace

TControl::TControl(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TComponent(Owner, Def), FParent(Parent), FBounds(Def.Place) {}

TControl::~TControl() {
    qt::CancelRefresh(*this);
}

void TControl::SetBounds(const TRect& Bounds) {
    FBounds = Bounds;
    Widget(*this)->setGeometry(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
}

bool TControl::Focused() const {
    return Widget(*this)->hasFocus();
}
void TControl::SetFocus() {
    Widget(*this)->setFocus(Qt::OtherFocusReason);
}
void TControl::ScheduleRefresh() {
    qt::ScheduleRefresh(*this);
}

TGroupBox::TGroupBox(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeWidget<QGroupBox>(Owner, Parent, ToQt(Def.Text));
}

std::string TGroupBox::Caption() const {
    return FromQt(Widget<QGroupBox>(*this)->title());
}

TLabel::TLabel(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeWidget<QLabel>(Owner, Parent, ToQt(Def.Text));
}

std::string TLabel::Caption() const {
    return FromQt(Widget<QLabel>(*this)->text());
}

TEdit::TEdit(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    FHandle = MakeWidget<QLineEdit>(Owner, Parent, ToQt(Def.Text));
}

std::string TEdit::Text() const {
    return FromQt(Widget<QLineEdit>(*this)->text());
}
void TEdit::SetText(const std::string& Text) {
    Widget<QLineEdit>(*this)->setText(ToQt(Text));
}

TButton::TButton(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    auto* Button = MakeWidget<QPushButton>(Owner, Parent, ToQt(Def.Text));
    FHandle = Button;
    QObject::connect(Button, &QPushButton::clicked, Button, [this] {
        if (OnClick) {
            Application->Dispatch([this] { OnClick(this); });
        }
    });
}

std::string TButton::Caption() const {
    return FromQt(Widget<QPushButton>(*this)->text());
}
void TButton::SetCaption(const std::string& Caption) {
    Widget<QPushButton>(*this)->setText(ToQt(Caption));
}
void TButton::Click() {
    Widget<QPushButton>(*this)->click();
}

TStatusBar::TStatusBar(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent), FSimpleText(Def.Text) {
    auto* Bar = MakeWidget<QStatusBar>(Owner, Parent);
    Bar->setSizeGripEnabled(false);
    FHandle = Bar;
    Refresh();
}

void TStatusBar::Refresh() {
    Widget<QStatusBar>(*this)->showMessage(ToQt(FSimpleText));
}

TProgressBar::TProgressBar(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    auto* Bar = MakeWidget<QProgressBar>(Owner, Parent);
    Bar->setTextVisible(false);
    FHandle = Bar;
    Refresh();
}

void TProgressBar::Refresh() {
    auto* Bar = Widget<QProgressBar>(*this);
    // Qt turns a bar of no range into a busy animation; an empty range shows an empty bar here.
    if (FMax == FMin) {
        Bar->setRange(0, 1);
        Bar->setValue(0);
    } else {
        Bar->setRange(FMin, FMax);
        Bar->setValue(FPosition);
    }
}

TMemo::TMemo(TForm& Owner, const TComponentDef& Def, TControl* Parent)
    : TControl(Owner, Def, Parent) {
    auto* Memo = MakeWidget<QPlainTextEdit>(Owner, Parent, ToQt(Def.Text));
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    qt::PassFileDropsToForm(*Memo->viewport()); // the part of the box that takes drops
    FHandle = Memo;
}

std::vector<std::string> TMemo::Lines() {
    Refresh();
    std::vector<std::string> Lines;
    const QString Text = Widget<QPlainTextEdit>(*this)->toPlainText();
    if (Text.isEmpty()) {
        return Lines;
    }
    for (const QString& Line : Text.split(u'\n')) {
        Lines.push_back(FromQt(Line));
    }
    return Lines;
}

void TMemo::Clear() {
    FPending.clear();
    Widget<QPlainTextEdit>(*this)->clear();
}

// Qt's box takes a batch at a cost of its own size, whatever it holds already: every batch is due.
void TMemo::RefreshWhenDue() {
    Refresh();
}

void TMemo::Refresh() {
    if (FPending.empty()) {
        return;
    }
    auto* Memo = Widget<QPlainTextEdit>(*this);
    FPending.pop_back(); // the last line's end: appending starts a line of its own
    const QString Text = InParagraphs(ToQt(FPending));
    if (Memo->document()->isEmpty()) {
        Memo->setPlainText(Text);
    } else {
        Memo->appendPlainText(Text);
    }
    FPending.clear();
    // As in a classic edit box, the caret goes to the new text and the view follows it.
    Memo->moveCursor(QTextCursor::End);
    Memo->ensureCursorVisible();
}

} // namespace quorvin
