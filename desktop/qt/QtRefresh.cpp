/*
 * Queues controls for repainting and lets one shared single-shot timer refresh the whole queue
 * when it fires.
 */
#include "desktop/RefreshQueue.h"
#include "desktop/qt/QtSupport.h"

#include <QTimer>

namespace quorvin::qt {

namespace {

class TRefreshTimer {
public:
    TRefreshTimer() {
        FTimer.setSingleShot(true);
        FTimer.setInterval(kRefreshIntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [] { RefreshQueue().RefreshAll(); });
    }

    void Start() {
        // Starting an active QTimer again would restart its wait, so steady requests could put the
        // refresh off endlessly.
        if (!FTimer.isActive()) {
            FTimer.start();
        }
    }

private:
    QTimer FTimer;
};

TRefreshTimer& RefreshTimer() {
    static TRefreshTimer Instance;
    return Instance;
}

} // namespace

void ScheduleRefresh(TControl& Control) {
    RefreshQueue().Add(Control);
    RefreshTimer().Start();
}

void CancelRefresh(TControl& Control) {
    // The timer is left running, for other controls may still be queued.
    RefreshQueue().Remove(Control);
}

} // namespace quorvin::qt
