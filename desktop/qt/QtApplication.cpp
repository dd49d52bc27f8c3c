// The application object on Qt.

#include "desktop/TApplication.h"
#include "desktop/qt/QtSupport.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace quorvin {

namespace {

QApplication* StartQt(int& Argc, char** Argv, TNoDisplayHandler OnNoDisplay) {
    const qt::TPlatformStartWatch Watch(OnNoDisplay);
    return new QApplication(Argc, Argv);
}

// The standard texts that Qt's Russian translation leaves in Latin letters or lacks: the "OK"
// of its buttons, and the words its file model uses for folders and drives.
class TRussianGaps final : public QTranslator {
public:
    QString translate(const char* Context, const char* Source, const char*, int) const override {
        static constexpr struct {
            const char* Context; // null: any
            const char* Source;
            const char16_t* Russian;
        } Gaps[] = {
            {nullptr, "OK", u"ОК"},
            {"QAbstractFileIconProvider", "Folder", u"Папка"},
            {"QAbstractFileIconProvider", "Drive", u"Диск"},
        };
        for (const auto& Gap : Gaps) {
            if ((Gap.Context == nullptr || qstrcmp(Context, Gap.Context) == 0) &&
                qstrcmp(Source, Gap.Source) == 0) {
                return QString::fromUtf16(Gap.Russian);
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

struct TApplication::TNative {
    TNative(int& Argc, char** Argv, TNoDisplayHandler OnNoDisplay)
        : App(StartQt(Argc, Argv, OnNoDisplay)) {}
    std::unique_ptr<QApplication> App;
    // Qt's own texts (the standard buttons, the file dialog, the folder chooser) in Russian,
    // like every text of the window, whatever the system's language.
    QTranslator QtTexts;
    TRussianGaps Gaps;
};

TApplication::TApplication(int& Argc, char** Argv, TNoDisplayHandler OnNoDisplay)
    : FNative(std::make_unique<TNative>(Argc, Argv, OnNoDisplay)) {
    Application = this;
    const QLocale Russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(Russian);
    if (FNative->QtTexts.load(Russian, QStringLiteral("qt"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&FNative->QtTexts);
    }
    QApplication::installTranslator(&FNative->Gaps);
    // Window fonts of other systems, by fonts of the same widths that render Cyrillic here.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
}

TApplication::~TApplication() {
    // The forms go first: their widgets need the toolkit.
    FForms.clear();
    Application = nullptr;
}

void TApplication::SetTitle(const std::string& Title) {
    FTitle = Title;
    QApplication::setApplicationName(qt::ToQt(Title));
}

void TApplication::Run() {
    if (TForm* Main = MainForm()) {
        Main->Show();
    }
    if (!FTerminated) {
        QApplication::exec();
    }
}

void TApplication::ProcessMessages() {
    QApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::QuitLoop() {
    QApplication::quit();
}

TModalResult TApplication::MessageBox(const std::string& Text, const std::string& Caption,
                                      TMsgButtons Buttons, TMsgIcon Icon) {
    QWidget* Owner = MainForm() != nullptr ? static_cast<QWidget*>(MainForm()->Handle()) : nullptr;
    const QMessageBox::Icon Shown = Icon == TMsgIcon::Error     ? QMessageBox::Critical
                                    : Icon == TMsgIcon::Warning ? QMessageBox::Warning
                                                                : QMessageBox::NoIcon;
    QMessageBox Box(Shown, qt::ToQt(Caption), qt::ToQt(Text),
                    Buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                  : QMessageBox::Ok,
                    Owner);
    // In the window's font, as every text of the window.
    if (Owner != nullptr) {
        Box.setFont(Owner->font());
    }
    switch (Box.exec()) {
    case QMessageBox::Yes:
        return TModalResult::Yes;
    case QMessageBox::No:
        return TModalResult::No;
    default:
        return Buttons == TMsgButtons::YesNo ? TModalResult::No : TModalResult::Ok;
    }
}

} // namespace quorvin
