#pragma once

// How long the window went without running its events: the toolkit's event dispatcher reports
// each time events are run (QAbstractEventDispatcher::awake, emitted on every pass, whether
// anything was pending or not), and the probe keeps the longest time between two such passes,
// and from the start of a measurement to the first and from the last to its end.

#include <QMetaObject>
#include <chrono>

namespace quorvin {

class TEventGaps {
public:
    TEventGaps();
    TEventGaps(const TEventGaps&) = delete;
    TEventGaps& operator=(const TEventGaps&) = delete;
    ~TEventGaps();

    void Start();
    // The longest stretch without events since Start, in seconds.
    double Stop();
    // How many times events were run since Start.
    long Passes() const { return FPasses; }

private:
    using TClock = std::chrono::steady_clock;

    void Pass();

    QMetaObject::Connection FConnection;
    bool FActive = false;
    TClock::time_point FLast;
    TClock::duration FLongest{};
    long FPasses = 0;
};

} // namespace quorvin
