// The toolkit's own texts (standard buttons, the file dialog, the folder chooser) read Russian
// like the rest of the window, whatever the system's language; the boxes use the window's font.

#include "tests/window/WindowFixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace quorvin::test {
namespace {

using TRussianTexts = TWindowTest;

// The texts of a dialog's labels and buttons that people read (shortcut marks left out).
QStringList TextsOf(const QWidget& Dialog) {
    // Call this while the dialog is on screen: isVisible() is false for the children of a hidden
    // window, and the list would come out empty. text() returns a copy, so "&Отмена" becomes
    // "Отмена" here and the widget keeps its mark.
    QStringList Texts;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        if (Label->isVisible() && !Label->text().isEmpty()) {
            Texts << Label->text().remove(u'&');
        }
    }
    for (const QPushButton* Button : Dialog.findChildren<QPushButton*>()) {
        if (Button->isVisible() && !Button->text().isEmpty()) {
            Texts << Button->text().remove(u'&');
        }
    }
    return Texts;
}

// Only the ASCII letters count: digits, dots and accented letters pass.
bool HasLatinLetters(const QString& Text) {
    return Text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Runs Look with the next modal dialog of kind T, then closes it.
template <class T> void LookAtNextDialog(std::function<void(T&)> Look) {
    // Has to be set up before the dialog opens: opening it blocks the caller, and this timer then
    // fires in the dialog's own event loop. Look is captured by value because this function has
    // returned by then; what Look itself refers to must live until the dialog closes.
    QTimer::singleShot(0, qApp, [Look] {
        auto* Dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(Dialog, nullptr);
        Look(*Dialog);
        Dialog->reject();
    });
}

TEST_F(TRussianTexts, MessageBoxesHaveRussianButtonsInTheWindowsFont) {
    const struct {
        TMsgButtons Buttons;
        QStringList Expected;
    } Cases[] = {
        {TMsgButtons::YesNo, {QStringLiteral("Да"), QStringLiteral("Нет")}},
        {TMsgButtons::Ok, {QStringLiteral("ОК")}},
    };
    const QFont WindowFont = static_cast<QWidget*>(Form.Handle())->font();
    for (const auto& Case : Cases) {
        QStringList Buttons;
        QFont LabelFont;
        // Capturing by reference works because MessageBox returns only after the click below,
        // while this round's locals still exist.
        QTimer::singleShot(0, qApp, [&] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(Box, nullptr);
            for (QAbstractButton* Button : Box->buttons()) {
                Buttons << Button->text().remove(u'&');
            }
            // qt_msgbox_label is the object name Qt gives the label that holds a message box's
            // text.
            LabelFont = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->font();
            Box->buttons().constFirst()->click();
        });
        Application->MessageBox("Вы уверены?", "Стоп", Case.Buttons, TMsgIcon::None);
        // The order of the buttons is left to the platform's layout, so both lists are sorted
        // before they are compared.
        Buttons.sort();
        QStringList Expected = Case.Expected;
        Expected.sort();
        EXPECT_EQ(Buttons, Expected);
        EXPECT_EQ(LabelFont.pixelSize(), WindowFont.pixelSize());
        EXPECT_EQ(LabelFont.family(), WindowFont.family());
    }
}

TEST_F(TRussianTexts, TheFileDialogReadsRussian) {
    QString Title;
    QStringList Texts;
    LookAtNextDialog<QFileDialog>([&](QFileDialog& Dialog) {
        Title = Dialog.windowTitle();
        Texts = TextsOf(Dialog);
    });
    EXPECT_FALSE(Form.dlgOpen.Execute());
    EXPECT_EQ(Title, QStringLiteral("Открыть"));
    // Also shows that Texts is not empty; with an empty list the loop below would check nothing.
    EXPECT_TRUE(Texts.contains(QStringLiteral("Отмена"))) << Texts.join(u'|').toStdString();
    for (const QString& Text : Texts) {
        EXPECT_FALSE(HasLatinLetters(Text)) << Text.toStdString();
    }
}

TEST_F(TRussianTexts, TheFolderChooserReadsRussianUnderItsTitle) {
    QString Title;
    QStringList Texts;
    LookAtNextDialog<QFileDialog>([&](QFileDialog& Dialog) {
        Title = Dialog.windowTitle();
        Texts = TextsOf(Dialog);
    });
    // "Path" comes back as the window's title, which TextsOf does not collect, so its Latin
    // letters do not trip the loop below. A cancel gives an empty path.
    EXPECT_EQ(ChooseFolderNative(Form.Handle(), "Path", 0), "");
    EXPECT_EQ(Title, QStringLiteral("Path"));
    EXPECT_TRUE(Texts.contains(QStringLiteral("Отмена"))) << Texts.join(u'|').toStdString();
    for (const QString& Text : Texts) {
        EXPECT_FALSE(HasLatinLetters(Text)) << Text.toStdString();
    }
}

} // namespace
} // namespace quorvin::test
