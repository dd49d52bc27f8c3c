// Files dropped onto the window from a file manager, delivered the way the window system
// delivers them: to the window, which Qt hands on to the widget under the drop point.

#include "tests/window/WindowFixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

namespace quorvin::test {
namespace {

class TDropFiles : public TWindowTest {
protected:
    const std::string Archive = Temp / "sound.pak";
    const std::string Folder = Temp / "out";

    TDropFiles() {
        WriteFile(Archive, "SND");
        std::filesystem::create_directory(FsPath(Folder));
        Form.Show();
    }

    static QWidget* WidgetOf(const TControl& Control) {
        return static_cast<QWidget*>(Control.Handle());
    }

    // The middle of a control, in the window's coordinates.
    QPointF MiddleOf(const TControl& Control) const {
        const QWidget* Widget = WidgetOf(Control);
        return Widget->mapTo(WidgetOf(Form.memLog)->window(), Widget->rect().center());
    }

    // Drags Urls onto the window at Point and drops them there; true when the window took the
    // drag (and so the drop).
    bool Drop(const QList<QUrl>& Urls, QPointF Point) const {
        QWindow* Window = static_cast<QWidget*>(Form.Handle())->windowHandle();
        EXPECT_NE(Window, nullptr);
        QMimeData Data;
        Data.setUrls(Urls);
        Data.setText(Urls.isEmpty() ? QString() : Urls.front().toString());
        QDragEnterEvent Enter(Point.toPoint(), Qt::CopyAction | Qt::LinkAction, &Data,
                              Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Window, &Enter);
        if (!Enter.isAccepted()) {
            return false;
        }
        QDropEvent Dropped(Point, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(Window, &Dropped);
        return Dropped.isAccepted();
    }

    static QUrl Local(const std::string& Path) {
        return QUrl::fromLocalFile(QString::fromStdString(Path));
    }
};

TEST_F(TDropFiles, EachBoxTakesWhatIsDroppedOntoIt) {
    const struct {
        const char* Name;
        const TControl& Onto;
        std::string Path;
        std::string PakText, ExtText;
    } Cases[] = {
        {"archive onto the archive's box", Form.edtPak, Archive, Archive, "typed"},
        {"folder onto the archive's box", Form.edtPak, Folder, Folder, "typed"},
        {"archive onto the folder's box", Form.edtExt, Archive, "typed", Archive},
        {"folder onto the folder's box", Form.edtExt, Folder, "typed", Folder},
    };
    for (const auto& Case : Cases) {
        Form.edtPak.SetText("typed");
        Form.edtExt.SetText("typed");
        EXPECT_TRUE(Drop({Local(Case.Path)}, MiddleOf(Case.Onto))) << Case.Name;
        EXPECT_EQ(Form.edtPak.Text(), Case.PakText) << Case.Name;
        EXPECT_EQ(Form.edtExt.Text(), Case.ExtText) << Case.Name;
    }
}

TEST_F(TDropFiles, ElsewhereAFileGoesToTheArchiveAndAFolderToTheOutput) {
    const TControl* Elsewhere[] = {&Form.memLog, &Form.grpCom, &Form.lblPAK, &Form.btnExtract};
    for (const TControl* Onto : Elsewhere) {
        Form.edtPak.SetText("");
        Form.edtExt.SetText("");
        EXPECT_TRUE(Drop({Local(Archive)}, MiddleOf(*Onto))) << Onto->Name();
        EXPECT_EQ(Form.edtPak.Text(), Archive) << Onto->Name();
        EXPECT_EQ(Form.edtExt.Text(), "") << Onto->Name();
        EXPECT_TRUE(Drop({Local(Folder)}, MiddleOf(*Onto))) << Onto->Name();
        EXPECT_EQ(Form.edtPak.Text(), Archive) << Onto->Name();
        EXPECT_EQ(Form.edtExt.Text(), Folder) << Onto->Name();
    }
    // The help text is left as it was: nothing of the drop went into the list.
    EXPECT_EQ(Form.memLog.Lines().front(), "Распаковывает:");
}

TEST_F(TDropFiles, AFolderAndAFileTogetherFillBothBoxesAndNoRunStarts) {
    const std::string Other = Temp / "texture.pak";
    WriteFile(Other, "TEX");
    EXPECT_TRUE(Drop({Local(Folder), Local(Archive), Local(Other)}, MiddleOf(Form.memLog)));
    EXPECT_EQ(Form.edtPak.Text(), Archive);
    EXPECT_EQ(Form.edtExt.Text(), Folder);
    EXPECT_TRUE(Form.Stopped());
    EXPECT_FALSE(std::filesystem::exists(FsPath(Folder + "/Extract.log")));
}

TEST_F(TDropFiles, NamesBeyondAsciiArriveWhole) {
    const std::string Named = Temp / "звук ♪.pak";
    WriteFile(Named, "SND");
    EXPECT_TRUE(Drop({Local(Named)}, MiddleOf(Form.edtPak)));
    EXPECT_EQ(Form.edtPak.Text(), Named);
}

TEST_F(TDropFiles, AnAddressOfNoFileHereIsNoFileToTheWindow) {
    const QUrl Web(QStringLiteral("https://example.org/sound.pak"));
    Form.edtPak.SetText("typed");
    EXPECT_FALSE(Drop({Web}, MiddleOf(Form.lblPAK)));
    EXPECT_FALSE(Drop({}, MiddleOf(Form.grpCom)));
    EXPECT_EQ(Form.edtPak.Text(), "typed");
    EXPECT_EQ(Form.edtExt.Text(), "");
    // Onto an edit box it is text, which the box takes the way it takes any text dragged there.
    EXPECT_TRUE(Drop({Web}, MiddleOf(Form.edtExt)));
    EXPECT_EQ(Form.edtExt.Text(), "https://example.org/sound.pak");
    EXPECT_EQ(Form.edtPak.Text(), "typed");
}

} // namespace
} // namespace quorvin::test
