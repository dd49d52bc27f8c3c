// The start of Qt's platform side, watched for a missing display. Without one, Qt reports the
// failed connection as a warning and then ends the process with a fatal message and a core dump;
// the watch turns that into the program's own report.

#include "desktop/qt/QtSupport.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvin::qt {

namespace {

struct TWarning {
    QtMsgType Type;
    std::string Category;
    QString Text;
};

// The one watch at work: Qt's message handler is a plain function.
struct TWatchState {
    TNoDisplayHandler OnNoDisplay = nullptr;
    QtMessageHandler Previous = nullptr;
    std::vector<TWarning> Held; // the platform's messages, shown once it has started
};
TWatchState Watch;

bool FromPlatform(const QMessageLogContext& Context) {
    return Context.category != nullptr && std::string(Context.category).starts_with("qt.qpa");
}

std::string NoDisplayReason() {
    const QByteArray Display = qgetenv("DISPLAY");
    bool ConnectionFailed = false;
    for (const TWarning& Warning : Watch.Held) {
        ConnectionFailed |= Warning.Text.contains(QStringLiteral("connect to display"));
    }
    if (Display.isEmpty()) {
        return "DISPLAY is not set";
    }
    if (ConnectionFailed) {
        return "cannot connect to display " + Display.toStdString();
    }
    return Watch.Held.empty() ? "the window system did not start"
                              : Watch.Held.front().Text.toStdString();
}

void WatchMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Text) {
    if (Type == QtFatalMsg) {
        Watch.OnNoDisplay(NoDisplayReason());
    } else if (FromPlatform(Context)) {
        Watch.Held.push_back({Type, Context.category, Text});
        return;
    }
    Watch.Previous(Type, Context, Text);
}

} // namespace

TPlatformStartWatch::TPlatformStartWatch(TNoDisplayHandler OnNoDisplay) {
    if (OnNoDisplay == nullptr) {
        return;
    }
    Watch.OnNoDisplay = OnNoDisplay;
    Watch.Previous = qInstallMessageHandler(WatchMessage);
    FWatching = true;
}

TPlatformStartWatch::~TPlatformStartWatch() {
    if (!FWatching) {
        return;
    }
    qInstallMessageHandler(Watch.Previous);
    std::vector<TWarning> Held = std::move(Watch.Held);
    Watch = {};
    for (const TWarning& Warning : Held) {
        const QMessageLogContext Context(nullptr, 0, nullptr, Warning.Category.c_str());
        qt_message_output(Warning.Type, Context, Warning.Text);
    }
}

} // namespace quorvin::qt
