#pragma once

// A fresh main window for each test, and the means to answer its modal boxes.

#include "desktop/TApplication.h"
#include "tests/support/TestFiles.h"
#include "window/TFrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quorvin::test {

// What a message box showed, and how it was answered.
struct TBoxSeen {
    std::string Caption, Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
};

class TWindowTest : public ::testing::Test {
protected:
    TFrmMain& Form = Application->CreateForm<TFrmMain>();
    TTempDir Temp;
    std::vector<TBoxSeen> Boxes;

    ~TWindowTest() override {
        ReplaceDialogs({});
        Application->DestroyForm(Form);
    }

    // The next modal message box to open is answered with Button (and recorded in Boxes);
    // WhileShown runs first, with the box up.
    void AnswerNextBox(QMessageBox::StandardButton Button, std::function<void()> WhileShown = {}) {
        auto* Timer = new QTimer(qApp);
        Timer->setInterval(5);
        QObject::connect(Timer, &QTimer::timeout, Timer, [this, Timer, Button, WhileShown] {
            auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (Box == nullptr) {
                return;
            }
            Timer->stop();
            Timer->deleteLater();
            Boxes.push_back({Box->windowTitle().toStdString(), Box->text().toStdString(),
                             Box->icon(), Box->standardButtons()});
            if (WhileShown) {
                WhileShown();
            }
            Box->button(Button)->click();
        });
        Timer->start();
    }

    // Runs Action once the run has let pending events run (inside ShowProgress).
    static void DuringRun(std::function<void()> Action) {
        QTimer::singleShot(0, qApp, std::move(Action));
    }
};

} // namespace quorvin::test
