/*
 * Counts the bytes claimed by running conversions and holds a new claim back until it fits; the
 * share handed out returns its bytes through Give when it goes, which wakes those waiting.
 */
#include "archive/ConversionBudget.h"

#include "runtime/Sys.h"

#include <algorithm>
#include <chrono>

namespace quorvin {

namespace {

// How long a conversion waits for room before it looks whether it is to stop.
constexpr std::chrono::milliseconds kStopEvery{20};

} // namespace

std::int64_t DefaultConversionBudget() {
    const std::int64_t Most = sizeof(void*) < 8 ? std::int64_t{256} << 20 : std::int64_t{512} << 20;
    const std::uint64_t Memory = sys::PhysicalMemory();
    // Passed on as a budget, 0 would let conversions run only one at a time.
    if (Memory == 0) {
        return Most;
    }
    return std::min<std::int64_t>(Most, static_cast<std::int64_t>(Memory / 4));
}

TConversionBudget::TShare TConversionBudget::Take(std::int64_t Bytes, const TStopCheck& Stop) {
    std::unique_lock Lock(FLock);
    // With a bound of 100 and 70 held, 30 enters and 40 waits.
    const auto Fits = [&] { return FShares == 0 || FHeld + Bytes <= FMostBytes; };
    while (!FFreed.wait_for(Lock, kStopEvery, Fits)) {
        // Unlocked, so that shares can be given back while Stop runs.
        Lock.unlock();
        CheckStop(Stop);
        Lock.lock();
    }
    FHeld += Bytes;
    ++FShares;
    return TShare(*this, Bytes);
}

std::int64_t TConversionBudget::HeldBytes() const {
    const std::lock_guard Lock(FLock);
    return FHeld;
}

void TConversionBudget::Give(std::int64_t Bytes) {
    {
        const std::lock_guard Lock(FLock);
        FHeld -= Bytes;
        --FShares;
    }
    FFreed.notify_all();
}

} // namespace quorvin
