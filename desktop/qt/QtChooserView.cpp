// What the two choosers show of a folder. Qt's file model writes sizes and dates in the
// system's language, whatever the program's: here they read Russian like every other word of the
// window. The columns widen to what the folder shown holds, and the dialog opens wide enough for
// them.

#include "desktop/qt/QtSupport.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <iterator>

namespace quorvin::qt {

namespace {

enum TColumn { NameColumn, SizeColumn, TypeColumn, ModifiedColumn };

// A file's size as Russian speakers read it: "1 байт", "2 байта", "4,88 КБ", "1,50 ГБ", in
// units of 1024.
QString SizeText(qint64 Bytes) {
    static constexpr const char16_t* Units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ", u"ПБ", u"ЭБ"};
    if (Bytes < 1024) {
        const bool Few =
            Bytes % 10 >= 2 && Bytes % 10 <= 4 && (Bytes % 100 < 12 || Bytes % 100 > 14);
        return QLocale().toString(Bytes) +
               (Few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
    }
    double Amount = static_cast<double>(Bytes) / 1024;
    std::size_t Unit = 0;
    while (Amount >= 1024 && Unit + 1 < std::size(Units)) {
        Amount /= 1024;
        ++Unit;
    }
    return QLocale().toString(Amount, 'f', 2) + u' ' + QString::fromUtf16(Units[Unit]);
}

// Sizes and dates in the program's language (the default locale), the rest as Qt's model has it.
class TProgramLanguageColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& Index, int Role) const override {
        const auto* Files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Role != Qt::DisplayRole || Files == nullptr) {
            return QIdentityProxyModel::data(Index, Role);
        }
        const QModelIndex Source = mapToSource(Index);
        switch (Index.column()) {
        case SizeColumn:
            return Files->isDir(Source) ? QString() : SizeText(Files->size(Source));
        case ModifiedColumn:
            return QLocale().toString(Files->lastModified(Source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(Index, Role);
        }
    }
};

// Widens the size, type and date columns to their heading and to the rows in view. A column the
// user made wider stays as wide.
void FitColumns(QTreeView& View) {
    QHeaderView& Header = *View.header();
    for (const int Column : {SizeColumn, TypeColumn, ModifiedColumn}) {
        const int Needed =
            std::max(Header.sectionSizeHint(Column),
                     static_cast<const QAbstractItemView&>(View).sizeHintForColumn(Column));
        if (Header.sectionSize(Column) < Needed) {
            Header.resizeSection(Column, Needed);
        }
    }
}

// Refits the columns once the model settles: rows and their sizes arrive in bursts while Qt
// reads a folder, and one fitting after each burst is enough.
void FitColumnsAsFolderLoads(QFileDialog& Dialog, QTreeView& View) {
    auto* Due = new QTimer(&Dialog);
    Due->setSingleShot(true);
    Due->setInterval(0);
    QObject::connect(Due, &QTimer::timeout, &View, [&View] { FitColumns(View); });
    QAbstractItemModel* Shown = View.model();
    const auto Refit = [Due] { Due->start(); };
    QObject::connect(Shown, &QAbstractItemModel::rowsInserted, Due, Refit);
    QObject::connect(Shown, &QAbstractItemModel::dataChanged, Due, Refit);
    QObject::connect(Shown, &QAbstractItemModel::layoutChanged, Due, Refit);
    QObject::connect(Shown, &QAbstractItemModel::modelReset, Due, Refit);
}

} // namespace

void PrepareChooser(QFileDialog& Dialog) {
    // Qt's own dialog, not the desktop's: that one would speak the system's language.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setProxyModel(new TProgramLanguageColumns(&Dialog));
    if (auto* View = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        FitColumnsAsFolderLoads(Dialog, *View);
    }
    // Room for the places beside a name of some forty letters, a size, a type and a date.
    const QFontMetrics Metrics = Dialog.fontMetrics();
    const QSize Hint = Dialog.sizeHint();
    Dialog.resize(std::max(Hint.width(), 130 * Metrics.averageCharWidth()),
                  std::max(Hint.height(), 34 * Metrics.height()));
}

} // namespace quorvin::qt
