// The run-control scenarios that every toolkit shares, played on the Qt window.

#include "tests/window/WindowFixture.h"
#include "tests/window/shared/RunScenarios.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <chrono>
#include <memory>

namespace quorvin::test {
namespace {

TMsgIcon IconOf(QMessageBox::Icon Icon) {
    switch (Icon) {
    case QMessageBox::NoIcon:
        return TMsgIcon::None;
    case QMessageBox::Warning:
        return TMsgIcon::Warning;
    case QMessageBox::Critical:
        return TMsgIcon::Error;
    default:
        ADD_FAILURE() << "a box with an icon the window never shows: " << Icon;
        return TMsgIcon::None;
    }
}

TMsgButtons ButtonsOf(QMessageBox::StandardButtons Buttons) {
    if (Buttons == (QMessageBox::Yes | QMessageBox::No)) {
        return TMsgButtons::YesNo;
    }
    EXPECT_EQ(Buttons, QMessageBox::Ok) << "buttons the window never shows";
    return TMsgButtons::Ok;
}

// Timers of the application that look for what they wait for every few milliseconds.
class TQtDriver final : public TWindowDriver {
public:
    ~TQtDriver() override { StopWaiting(); }

    void AnswerNextBox(TModalResult Answer, std::function<void()> WhileShown) override {
        Poll([this, Answer, WhileShown = std::move(WhileShown)] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Box == nullptr) {
                return false;
            }
            Boxes.push_back({Box->windowTitle().toStdString(), Box->text().toStdString(),
                             IconOf(Box->icon()), ButtonsOf(Box->standardButtons())});
            if (WhileShown) {
                WhileShown();
            }
            QAbstractButton* Button = Box->button(Answer == TModalResult::Yes  ? QMessageBox::Yes
                                                  : Answer == TModalResult::No ? QMessageBox::No
                                                                               : QMessageBox::Ok);
            // A box without the button asked for gets No.
            if (Button == nullptr) {
                Button = Box->button(QMessageBox::No);
            }
            Button->click();
            return true;
        });
    }

    // Qt's own file dialog, which both choosers are here: the file picked is selected in it
    // and the dialog accepted, as a double click on it does.
    void AnswerNextChooser(std::string Path) override {
        Poll([this, Path = std::move(Path)] {
            auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (Dialog == nullptr) {
                return false;
            }
            const bool Folder = Dialog->fileMode() == QFileDialog::Directory;
            Choosers.push_back(Folder ? TChooser::Folder : TChooser::File);
            if (Path.empty()) {
                Dialog->reject();
                return true;
            }
            if (Folder) {
                Dialog->setDirectory(QString::fromStdString(Path));
            }
            Dialog->selectFile(QString::fromStdString(Path));
            static_cast<QDialog*>(Dialog)->accept(); // the file dialog's own, as OK calls it
            return true;
        });
    }

    // A drag onto the window at the middle of the control, and the drop there: Qt hands both on
    // to the widget under that point.
    void DropFiles(const TControl& Onto, const std::vector<std::string>& Paths) override {
        const auto* Widget = static_cast<const QWidget*>(Onto.Handle());
        QWindow* Window = Widget->window()->windowHandle();
        ASSERT_NE(Window, nullptr);
        const QPoint Point = Widget->mapTo(Widget->window(), Widget->rect().center());
        QList<QUrl> Urls;
        for (const std::string& Path : Paths) {
            Urls << QUrl::fromLocalFile(QString::fromStdString(Path));
        }
        QMimeData Data;
        Data.setUrls(Urls);
        QDragEnterEvent Enter(Point, Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(Window, &Enter);
        ASSERT_TRUE(Enter.isAccepted()) << "the window refused the drag";
        QDropEvent Dropped(QPointF(Point), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(Window, &Dropped);
        EXPECT_TRUE(Dropped.isAccepted()) << "the window refused the drop";
    }

    void DuringRun(std::function<void()> Action) override {
        QTimer::singleShot(0, &FTimers, std::move(Action));
    }

    void Poll(std::function<bool()> Check) override {
        auto* Timer = new QTimer(&FTimers);
        Timer->setInterval(5);
        QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Check = std::move(Check)] {
            // A check may wait in a box of its own: it runs once at a time.
            Timer->stop();
            if (Check()) {
                Timer->deleteLater();
            } else {
                Timer->start();
            }
        });
        Timer->start();
    }

    void StopWaiting() override {
        for (QObject* Timer : FTimers.children()) {
            delete Timer;
        }
    }

    // The loop of the application itself, as the program runs it: what ends it there, and what
    // it does to the boxes still to come, shows here.
    void RunMessageLoop(std::function<void()> Action) override {
        DuringRun(std::move(Action));
        QTimer Watchdog;
        Watchdog.setSingleShot(true);
        QObject::connect(&Watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the message loop did not end";
            QApplication::exit(1);
        });
        Watchdog.start(std::chrono::seconds(60));
        Application->Run();
    }

private:
    QObject FTimers; // the parent of every timer still waiting
};

// One application serves every test of the program, and a close during a run ends it: after
// that, a scenario waits for a process of its own, as CTest gives each.
class TSharedRunControl : public TWindowTest, public ::testing::WithParamInterface<TRunScenario> {
protected:
    void SetUp() override {
        if (Application->Terminated()) {
            GTEST_SKIP() << "the application of this process has ended";
        }
    }

    TQtDriver Driver;
};

TEST_P(TSharedRunControl, Plays) {
    TRunScene Scene(Form, Driver);
    GetParam().Play(Scene);
}

INSTANTIATE_TEST_SUITE_P(Qt, TSharedRunControl, ::testing::ValuesIn(RunScenarios()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace quorvin::test
