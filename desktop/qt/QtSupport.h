#pragma once

// What the Qt side of the desktop layer shares: text conversion, the widget behind a control,
// and the batching of screen updates.

#include "desktop/Controls.h"
#include "desktop/TApplication.h"

#include <QString>
#include <QWidget>
#include <string>

class QFileDialog;

namespace quorvin::qt {

inline QString ToQt(const std::string& Text) {
    return QString::fromStdString(Text);
}
inline QString ToQt(std::string_view Text) {
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}
inline std::string FromQt(const QString& Text) {
    return Text.toStdString();
}

template <class TWidget = QWidget> TWidget* Widget(const TControl& Control) {
    return static_cast<TWidget*>(static_cast<QWidget*>(Control.Handle()));
}

// Controls that asked for a refresh get it together, at most once every interval: a run that
// adds thousands of lines a second repaints no more often than a screen can show.
void ScheduleRefresh(TControl& Control);
void CancelRefresh(TControl& Control);

// Watches the start of Qt's platform side while it lives: when no display can be opened,
// OnNoDisplay hears why, instead of Qt ending the process. The platform's own messages are held
// back meanwhile and shown when the watch ends. Without a handler, nothing is watched.
class TPlatformStartWatch {
public:
    explicit TPlatformStartWatch(TNoDisplayHandler OnNoDisplay);
    TPlatformStartWatch(const TPlatformStartWatch&) = delete;
    TPlatformStartWatch& operator=(const TPlatformStartWatch&) = delete;
    ~TPlatformStartWatch();

private:
    bool FWatching = false;
};

// Readies a chooser before it is shown: Qt's own dialog, with sizes and dates in the program's
// language, columns as wide as what they show, and room for them all.
void PrepareChooser(QFileDialog& Dialog);

// Files dropped onto a control's widget go to the form instead, which hands them to the form's
// handler with that control; texts dragged about still go to the widget.
void PassFileDropsToForm(QWidget& Widget);

} // namespace quorvin::qt
