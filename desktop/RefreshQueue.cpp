/*
 * Collects pointers to controls it does not own, each at most once, until a single call refreshes
 * them together.
 */
#include "desktop/RefreshQueue.h"

#include "desktop/Controls.h"

#include <algorithm>
#include <utility>

namespace quorvin {

bool TRefreshQueue::Add(TControl& Control) {
    if (std::find(FWaiting.begin(), FWaiting.end(), &Control) == FWaiting.end()) {
        FWaiting.push_back(&Control);
    }
    return FWaiting.size() == 1;
}

void TRefreshQueue::Remove(TControl& Control) {
    std::erase(FWaiting, &Control);
}

void TRefreshQueue::RefreshAll() {
    // Emptied before the first refresh, so a control that asks again meanwhile waits for the next
    // round.
    const std::vector<TControl*> Now = std::exchange(FWaiting, {});
    for (TControl* Control : Now) {
        Control->RefreshWhenDue();
    }
}

TRefreshQueue& RefreshQueue() {
    static TRefreshQueue Instance;
    return Instance;
}

} // namespace quorvin
