#include "desktop/TForm.h"
#include "desktop/win32/Win32Support.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace quorvin::win32 {

namespace {

constexpr UINT kRefreshIntervalMs = 30;

class TRefresher {
public:
    void Schedule(TControl& Control) {
        if (std::find(FWaiting.begin(), FWaiting.end(), &Control) == FWaiting.end()) {
            FWaiting.push_back(&Control);
        }
        if (FTimerWindow == nullptr) {
            HWND Window = Hwnd(Control.Owner());
            if (Window != nullptr &&
                SetTimer(Window, kRefreshTimerId, kRefreshIntervalMs, nullptr) != 0) {
                FTimerWindow = Window;
            }
        }
    }

    void Cancel(TControl& Control) { std::erase(FWaiting, &Control); }

    void RefreshAll(HWND TimerWindow) {
        if (TimerWindow != FTimerWindow) {
            return;
        }
        Forget(TimerWindow);
        const std::vector<TControl*> Now = std::exchange(FWaiting, {});
        for (TControl* Control : Now) {
            Control->Refresh();
        }
    }

    // Once off, the timer is started anew by the next control that asks.
    void Forget(HWND TimerWindow) {
        if (TimerWindow == FTimerWindow) {
            KillTimer(TimerWindow, kRefreshTimerId);
            FTimerWindow = nullptr;
        }
    }

private:
    HWND FTimerWindow = nullptr;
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
void RefreshWaiting(HWND TimerWindow) {
    Refresher().RefreshAll(TimerWindow);
}
void ForgetRefreshTimer(HWND TimerWindow) {
    Refresher().Forget(TimerWindow);
}

} // namespace quorvin::win32
