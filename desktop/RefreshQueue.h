#pragma once

// Controls that asked for a refresh get it together, at most once every interval: a run that adds
// thousands of lines a second repaints ten times a second, as progress displays commonly do, and
// each repaint (the list's newest lines laid out and drawn, the bar, the status line) is paid for
// by thousands of lines. Each toolkit side runs the timer; the queue is the same for all.

#include <vector>

namespace quorvin {

class TControl;

inline constexpr int kRefreshIntervalMs = 100;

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
