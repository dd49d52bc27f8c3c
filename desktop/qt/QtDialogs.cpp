// The file-open dialog and the folder chooser on Qt.

#include "desktop/Dialogs.h"
#include "desktop/TApplication.h"
#include "desktop/qt/QtSupport.h"

#include <QFileDialog>
#include <QStringList>

namespace quorvin {

namespace {

QWidget* MainWindow() {
    return Application != nullptr && Application->MainForm() != nullptr
               ? static_cast<QWidget*>(Application->MainForm()->Handle())
               : nullptr;
}

// A filter as Qt reads it. The user reads the caption alone ("All Files (*.*)"); the patterns
// Qt matches follow in a group of their own, which it keeps out of sight. "*.*" stands for every
// file, names without a dot included.
QString QtFilter(const TOpenDialog::TFilter& Filter) {
    QStringList Patterns = qt::ToQt(Filter.Pattern).split(u';', Qt::SkipEmptyParts);
    for (QString& Pattern : Patterns) {
        if (Pattern == u"*.*") {
            Pattern = QStringLiteral("*");
        }
    }
    return qt::ToQt(Filter.Caption) + QStringLiteral(" (") + Patterns.join(u' ') + u')';
}

} // namespace

std::optional<std::string> AskForFileNative(const TOpenDialog& Source) {
    QFileDialog Dialog(MainWindow());
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode((Source.Options & ofFileMustExist) != 0 ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    Dialog.setOption(QFileDialog::HideNameFilterDetails);
    Dialog.setSizeGripEnabled((Source.Options & ofEnableSizing) != 0);
    Dialog.setDefaultSuffix(qt::ToQt(Source.DefaultExt));
    QStringList QtFilters;
    for (const TOpenDialog::TFilter& Filter : Source.Filters) {
        QtFilters << QtFilter(Filter);
    }
    Dialog.setNameFilters(QtFilters);
    qt::PrepareChooser(Dialog);
    if (!Source.FileName.empty()) {
        Dialog.selectFile(qt::ToQt(Source.FileName));
    }
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return qt::FromQt(Dialog.selectedFiles().constFirst());
}

std::string ChooseFolderNative(void* Owner, const std::string& Title, std::uint32_t) {
    QFileDialog Dialog(static_cast<QWidget*>(Owner), qt::ToQt(Title));
    Dialog.setFileMode(QFileDialog::Directory);
    Dialog.setOption(QFileDialog::ShowDirsOnly);
    qt::PrepareChooser(Dialog);
    // The whole path, however long: the length limits of other systems do not apply here.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return qt::FromQt(Dialog.selectedFiles().constFirst());
}

} // namespace quorvin
