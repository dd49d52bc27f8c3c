// What the two choosers show of a folder reads Russian, like the rest of the window, whatever
// the system's language: every word, the sizes, the types and the dates. At their first size
// every column shows all it holds. Each chooser is also drawn into screenshots/ beside the test
// program, for people to look at.

#include "desktop/Dialogs.h"
#include "tests/window/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

namespace quorvin::test {
namespace {

namespace fs = std::filesystem;

enum class TChooser { File, Folder };

// A row of the detailed view, as it reads.
struct TRow {
    QString Size, Type, Modified;
    bool operator==(const TRow&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TRow& Row) {
    return Out << '[' << Row.Size.toStdString() << " | " << Row.Type.toStdString() << " | "
               << Row.Modified.toStdString() << ']';
}

// The folder shown, everything in it last changed on 5 March 2026 at 14:07 local time.
void FillFolder(const fs::path& Folder) {
    fs::create_directory(Folder / "samples");
    std::ofstream(Folder / "sound.pak", std::ios::binary) << std::string(5000, 'x');
    std::ofstream(Folder / "notes.txt", std::ios::binary) << "hi";
    std::ofstream(Folder / "one", std::ios::binary) << "x";
    std::ofstream(Folder / "huge.bin", std::ios::binary).close();
    fs::resize_file(Folder / "huge.bin", 3ULL << 30); // sparse: it takes no room
    const std::chrono::sys_seconds When{
        std::chrono::seconds(QDateTime(QDate(2026, 3, 5), QTime(14, 7)).toSecsSinceEpoch())};
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder)) {
        fs::last_write_time(Entry.path(), std::chrono::file_clock::from_sys(When));
    }
}

// Lets Qt run until Done holds, for ten seconds at most.
bool RunEventsUntil(const std::function<bool()>& Done) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return Done();
}

// What a person reads in the chooser, except names of files and folders and the program's own
// filter captions: labels, buttons, the tips of the tool buttons, the column headings, the size,
// type and date of every row, the places on the left that are no folder's name, and the
// commands of the view's menu.
QStringList WordsOf(const QFileDialog& Dialog, const QTreeView& View) {
    QStringList Words;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        if (Label->isVisible()) {
            Words << Label->text();
        }
    }
    for (const QAbstractButton* Button : Dialog.findChildren<QAbstractButton*>()) {
        if (Button->isVisible()) {
            Words << Button->text() << Button->toolTip();
        }
    }
    for (const QAction* Action : Dialog.findChildren<QAction*>()) {
        Words << Action->text();
    }
    const QAbstractItemModel& Rows = *View.model();
    for (int Column = 0; Column < Rows.columnCount(View.rootIndex()); ++Column) {
        Words << Rows.headerData(Column, Qt::Horizontal).toString();
        for (int Row = 0; Column > 0 && Row < Rows.rowCount(View.rootIndex()); ++Row) {
            Words << Rows.index(Row, Column, View.rootIndex()).data().toString();
        }
    }
    const auto* Places = Dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    for (int Row = 0; Places != nullptr && Row < Places->model()->rowCount(); ++Row) {
        const QModelIndex Place = Places->model()->index(Row, 0);
        const QString Folder =
            QFileInfo(Place.data(Qt::UserRole + 1).toUrl().toLocalFile()).fileName();
        if (Place.data().toString() != Folder) {
            Words << Place.data().toString();
        }
    }
    Words.removeAll(QString());
    Words.replaceInStrings(QStringLiteral("&"), QString());
    return Words;
}

std::map<std::string, TRow> RowsOf(const QTreeView& View) {
    std::map<std::string, TRow> Rows;
    const QAbstractItemModel& Model = *View.model();
    for (int Row = 0; Row < Model.rowCount(View.rootIndex()); ++Row) {
        const auto Cell = [&](int Column) {
            return Model.index(Row, Column, View.rootIndex()).data().toString();
        };
        Rows[Cell(0).toStdString()] = {Cell(1), Cell(2), Cell(3)};
    }
    return Rows;
}

class TChooserView : public TWindowTest, public ::testing::WithParamInterface<TChooser> {
protected:
    // Opens the chooser, shows Folder in it as a user would go there, lets Look see it once it
    // has read the folder's rows, and cancels.
    void LookAt(const fs::path& Folder, std::size_t RowsExpected,
                const std::function<void(QFileDialog&, QTreeView&)>& Look) {
        QTimer::singleShot(0, qApp, [&] {
            auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(Dialog, nullptr);
            auto* View = Dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(View, nullptr);
            if (GetParam() == TChooser::File) {
                Dialog->selectNameFilter(Dialog->nameFilters().constLast()); // all files
            }
            Dialog->setDirectory(QString::fromStdString(Folder.string()));
            EXPECT_TRUE(RunEventsUntil([&] {
                const std::map<std::string, TRow> Rows = RowsOf(*View);
                return Rows.size() == RowsExpected &&
                       std::all_of(Rows.begin(), Rows.end(), [](const auto& Row) {
                           return !Row.second.Type.isEmpty() && !Row.second.Modified.isEmpty();
                       });
            })) << RowsOf(*View).size()
                << " rows";
            QCoreApplication::processEvents(); // the columns fit after the last rows came
            Look(*Dialog, *View);
            Dialog->reject();
        });
        if (GetParam() == TChooser::File) {
            EXPECT_FALSE(Form.dlgOpen.Execute());
        } else {
            EXPECT_EQ(ChooseFolderNative(Form.Handle(), "Path", 0), "");
        }
    }

    static void SaveScreenshot(QWidget& Dialog, const char* Name) {
        const QString Folder = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(Folder);
        EXPECT_TRUE(Dialog.grab().save(Folder + u'/' + QString::fromLatin1(Name) + ".png"));
    }
};

TEST_P(TChooserView, SizesTypesAndDatesReadRussian) {
    const fs::path Folder = Temp.Path();
    FillFolder(Folder);
    std::map<std::string, TRow> Expected = {{"samples", {"", "Папка", "05.03.2026 14:07"}}};
    if (GetParam() == TChooser::File) {
        Expected.insert({{"sound.pak", {"4,88 КБ", "Архив PAK", "05.03.2026 14:07"}},
                         {"notes.txt", {"2 байта", "Текстовый документ", "05.03.2026 14:07"}},
                         {"one", {"1 байт", "Текстовый документ", "05.03.2026 14:07"}},
                         {"huge.bin", {"3,00 ГБ", "Неизвестно", "05.03.2026 14:07"}}});
    }
    LookAt(Folder, Expected.size(), [&](QFileDialog& Dialog, QTreeView& View) {
        EXPECT_EQ(RowsOf(View), Expected);
        SaveScreenshot(Dialog, GetParam() == TChooser::File ? "file-chooser" : "folder-chooser");
    });
}

// An English word has small letters; the capitals of a format's name ("Архив PAK") are no word
// of the toolkit's.
bool HasEnglishWord(const QString& Text) {
    return Text.contains(QRegularExpression(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*")));
}

TEST_P(TChooserView, EveryWordReadsRussianAndEveryColumnShowsAllItHolds) {
    const fs::path Folder = Temp.Path();
    FillFolder(Folder);
    const std::size_t Rows = GetParam() == TChooser::File ? 5 : 1;
    LookAt(Folder, Rows, [&](QFileDialog& Dialog, QTreeView& View) {
        QStringList Words = WordsOf(Dialog, View);
        for (const QString& Filter : Dialog.nameFilters()) {
            Words.removeAll(Filter); // the program's own captions
        }
        for (const QString& Word : Words) {
            EXPECT_FALSE(HasEnglishWord(Word)) << Word.toStdString();
        }
        EXPECT_TRUE(Words.contains(QStringLiteral("Дата изменения")))
            << Words.join(u'|').toStdString();
        const QHeaderView& Header = *View.header();
        for (int Column = 1; Column < Header.count(); ++Column) {
            EXPECT_GE(Header.sectionSize(Column),
                      static_cast<const QAbstractItemView&>(View).sizeHintForColumn(Column))
                << "column " << Column;
        }
        EXPECT_LE(Header.length(), View.viewport()->width());
        EXPECT_GE(Header.sectionSize(0), 30 * View.fontMetrics().averageCharWidth());
        // The computer's own place lists the drives.
        Dialog.setDirectory(QString());
        EXPECT_TRUE(RunEventsUntil([&] { return !RowsOf(View).empty(); }));
        const TRow Root = RowsOf(View)["/"];
        EXPECT_EQ(Root.Type, QStringLiteral("Диск"));
    });
}

INSTANTIATE_TEST_SUITE_P(Both, TChooserView, ::testing::Values(TChooser::File, TChooser::Folder),
                         [](const auto& Info) {
                             return Info.param == TChooser::File ? "FileChooser" : "FolderChooser";
                         });

} // namespace
} // namespace quorvin::test
