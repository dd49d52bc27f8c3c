// Forms on Qt widgets.

#include "desktop/TApplication.h"
#include "desktop/TForm.h"
#include "desktop/qt/QtSupport.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace quorvin {

namespace {

// The window of a form: it tells the form about changes of its size, and a close asked for
// while an event handler runs (a run, say) ends the application once that handler is done,
// leaving the window on the screen until then.
class TFormWidget final : public QWidget {
public:
    explicit TFormWidget(TForm& Form) : FForm(Form) {}

protected:
    void resizeEvent(QResizeEvent* Event) override {
        QWidget::resizeEvent(Event);
        FForm.Realign();
    }

    void closeEvent(QCloseEvent* Event) override {
        if (Application != nullptr && Application->InHandler()) {
            Event->ignore();
            Application->Terminate();
            return;
        }
        QWidget::closeEvent(Event);
    }

private:
    TForm& FForm;
};

QIcon MakeIcon(const TIconImage& Image) {
    QImage Picture(32, 32, QImage::Format_ARGB32);
    for (int Y = 0; Y < 32; ++Y) {
        for (int X = 0; X < 32; ++X) {
            const char Pixel = Image.Rows[Y][X];
            const int Index = Pixel >= 'A' ? Pixel - 'A' + 10 : Pixel - '0';
            Picture.setPixel(X, Y, Pixel == '.' ? 0u : 0xFF000000u | Image.Palette[Index]);
        }
    }
    return QIcon(QPixmap::fromImage(Picture));
}

TFormWidget* Native(const TForm& Form) {
    return static_cast<TFormWidget*>(Form.Handle());
}

} // namespace

void TForm::CreateNative() {
    auto* Window = new TFormWidget(*this);
    FHandle = Window;
    Window->setWindowTitle(qt::ToQt(FDef.Caption));
    QFont Font{qt::ToQt(FDef.FontName)};
    Font.setPixelSize(FDef.FontPixels);
    Window->setFont(Font);
    QPalette Colours = Window->palette();
    Colours.setColor(QPalette::Window, Colours.color(QPalette::Button));
    Window->setPalette(Colours);
    Window->setAutoFillBackground(true);
    if (FDef.Icon != nullptr) {
        Window->setWindowIcon(MakeIcon(*FDef.Icon));
    }
    Window->resize(FDef.ClientSize.Width, FDef.ClientSize.Height);
    // Centred on the screen, taking the frame the definition gives into account.
    if (const QScreen* Screen = QGuiApplication::primaryScreen()) {
        const QRect Area = Screen->availableGeometry();
        Window->move(Area.x() + (Area.width() - FDef.OuterSize.Width) / 2,
                     Area.y() + (Area.height() - FDef.OuterSize.Height) / 2);
    }
}

void TForm::DestroyNative() {
    delete Native(*this);
}

std::string TForm::Caption() const {
    return qt::FromQt(Native(*this)->windowTitle());
}

TSize TForm::ClientSize() const {
    const QSize Size = Native(*this)->size();
    return {Size.width(), Size.height()};
}

void TForm::SetClientSize(TSize Size) {
    Native(*this)->resize(Size.Width, Size.Height);
    Realign();
}

void TForm::Show() {
    Native(*this)->show();
}
bool TForm::Visible() const {
    return Native(*this)->isVisible();
}
void TForm::Close() {
    Native(*this)->close();
}

void TForm::ChainFocus(const std::vector<TControl*>& Chain) {
    for (std::size_t i = 1; i < Chain.size(); ++i) {
        QWidget::setTabOrder(qt::Widget(*Chain[i - 1]), qt::Widget(*Chain[i]));
    }
}

} // namespace quorvin
