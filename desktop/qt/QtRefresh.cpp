#include "desktop/qt/QtSupport.h"

#include <QTimer>
#include <algorithm>
#include <vector>

namespace quorvin::qt {

namespace {

constexpr int kRefreshIntervalMs = 30;

class TRefresher {
public:
    TRefresher() {
        FTimer.setSingleShot(true);
        FTimer.setInterval(kRefreshIntervalMs);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { RefreshAll(); });
    }

    void Schedule(TControl& Control) {
        if (std::find(FWaiting.begin(), FWaiting.end(), &Control) == FWaiting.end()) {
            FWaiting.push_back(&Control);
        }
        if (!FTimer.isActive()) {
            FTimer.start();
        }
    }

    void Cancel(TControl& Control) { std::erase(FWaiting, &Control); }

private:
    void RefreshAll() {
        const std::vector<TControl*> Now = std::exchange(FWaiting, {});
        for (TControl* Control : Now) {
            Control->Refresh();
        }
    }

    QTimer FTimer;
    std::vector<TControl*> FWaiting;
};

TRefresher& Refresher() {
    static TRefresher Instance;
    return Instance;
}

} // namespace

void ScheduleRefresh(TControl& Control) {
    Refresher().Schedule(Control);
}
void CancelRefresh(TControl& Control) {
    Refresher().Cancel(Control);
}

} // namespace quorvin::qt
