#include "desktop/RefreshQueue.h"
#include "desktop/TForm.h"
#include "desktop/win32/Win32Support.h"

namespace quorvin::win32 {

namespace {

// The queue is shared with every toolkit; here the timer lives on the form's window.
class TRefresher {
public:
    void Schedule(TControl& Control) {
        RefreshQueue().Add(Control);
        if (FTimerWindow == nullptr) {
            HWND Window = Hwnd(Control.Owner());
            if (Window != nullptr &&
                SetTimer(Window, kRefreshTimerId, kRefreshIntervalMs, nullptr) != 0) {
                FTimerWindow = Window;
            }
        }
    }

    void Cancel(TControl& Control) { RefreshQueue().Remove(Control); }

    void RefreshAll(HWND TimerWindow) {
        if (TimerWindow != FTimerWindow) {
            return;
        }
        Forget(TimerWindow);
        RefreshQueue().RefreshAll();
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
