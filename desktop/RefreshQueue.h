#pragma once

// Controls that asked for a refresh get it together, at most once every interval: a run that adds
// thousands of lines a second repaints no more often than a screen can show. Each toolkit side
// runs the timer; the queue is the same for all.

#include <vector>

namespace quorvin {

class TControl;

inline constexpr int kRefreshIntervalMs = 30;

class TRefreshQueue {
public:
    // Adds the control once; true when it is the first one waiting, so that the caller starts
    // its timer.
    bool Add(TControl& Control);
    void Remove(TControl& Control);
    // Refreshes every control waiting, in the order they asked, and empties the queue.
    void RefreshAll();

private:
    std::vector<TControl*> FWaiting;
};

TRefreshQueue& RefreshQueue();

} // namespace quorvin
