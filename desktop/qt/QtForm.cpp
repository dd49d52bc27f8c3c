// Forms on Qt widgets.

#include "desktop/TApplication.h"
#include "desktop/TForm.h"
#include "desktop/qt/QtSupport.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QScreen>
#include <QUrl>

namespace quorvin {

namespace {

// The paths of the files of this system a drag carries.
std::vector<std::string> DroppedPaths(const QMimeData* Data) {
    std::vector<std::string> Paths;
    if (Data == nullptr || !Data->hasUrls()) {
        return Paths;
    }
    for (const QUrl& Url : Data->urls()) {
        if (Url.isLocalFile()) {
            Paths.push_back(qt::FromQt(Url.toLocalFile()));
        }
    }
    return Paths;
}

// The window of a form: it tells the form about changes of its size, and a close asked for
// while an event handler runs (a run, say) ends the application once that handler is done,
// leaving the window on the screen, and the handler to go on, until then.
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

    void dragEnterEvent(QDragEnterEvent* Event) override { TakeFiles(*Event); }
    void dragMoveEvent(QDragMoveEvent* Event) override { TakeFiles(*Event); }

    void dropEvent(QDropEvent* Event) override {
        const std::vector<std::string> Paths = DroppedPaths(Event->mimeData());
        if (Paths.empty()) {
            Event->ignore();
            return;
        }
        Event->acceptProposedAction();
        FForm.DropFiles(ControlAt(Event->position().toPoint()), Paths);
    }

private:
    // A drag is welcome when it carries files of this system.
    void TakeFiles(QDropEvent& Event) {
        if (FForm.AcceptsFiles() && !DroppedPaths(Event.mimeData()).empty()) {
            Event.acceptProposedAction();
        } else {
            Event.ignore();
        }
    }

    // The innermost control under a point of the window (a part of a control stands for it).
    TControl* ControlAt(QPoint Point) const {
        for (QWidget* Under = childAt(Point); Under != nullptr && Under != this;
             Under = Under->parentWidget()) {
            if (TControl* Control = FForm.ControlOf(Under)) {
                return Control;
            }
        }
        return nullptr;
    }

    TForm& FForm;
};

// Lets a drag of files pass a control's widget by, on to the form's window: Qt offers a drag to
// the widgets' parents in turn until one accepts it.
class TFileDropPass final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (!DroppedPaths(static_cast<QDropEvent*>(Event)->mimeData()).empty()) {
                Event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(Watched, Event);
    }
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

void TForm::AcceptFilesNative() {
    Native(*this)->setAcceptDrops(true);
}

void qt::PassFileDropsToForm(QWidget& Widget) {
    Widget.installEventFilter(new TFileDropPass(&Widget));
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
