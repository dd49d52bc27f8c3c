/*
 * Times the gaps between awake signals from the calling thread's event dispatcher. While a
 * measurement is active, each signal runs Pass, which keeps the larger of the longest gap so far
 * and the newest one.
 */
#include "bench/window/EventGaps.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <algorithm>
#include <stdexcept>

namespace quorvin {

TEventGaps::TEventGaps() {
    QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
    if (Dispatcher == nullptr) {
        throw std::logic_error("no event dispatcher to watch");
    }
    FConnection =
        QObject::connect(Dispatcher, &QAbstractEventDispatcher::awake, [this] { Pass(); });
}

TEventGaps::~TEventGaps() {
    // The connected lambda holds this, so the connection must not outlive the object.
    QObject::disconnect(FConnection);
}

void TEventGaps::Start() {
    FActive = true;
    FLast = TClock::now();
    FLongest = {};
    FPasses = 0;
}

double TEventGaps::Stop() {
    // Counts the last stretch; Pass ignores calls once FActive is false.
    Pass();
    FActive = false;
    --FPasses; // the end of the measurement is no pass of the toolkit's
    return std::chrono::duration<double>(FLongest).count();
}

void TEventGaps::Pass() {
    if (!FActive) {
        return;
    }
    const TClock::time_point Now = TClock::now();
    FLongest = std::max(FLongest, Now - FLast);
    FLast = Now;
    ++FPasses;
}

} // namespace quorvin
