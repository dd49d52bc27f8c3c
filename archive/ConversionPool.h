#pragma once

// Payloads converted on worker threads while the run writes the files before them. A texture
// takes milliseconds to become a PNG file and its file microseconds to be written, so a run that
// converts keeps every core at work on the entries ahead, and writes, names and logs its files
// in the table's order on its own thread as ever.

#include "archive/ArchiveHeader.h"
#include "archive/ConversionBudget.h"
#include "archive/PayloadConvert.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvin {

// A payload read whole from the archive, and the file it became; what stood in the way of the
// conversion, if anything.
struct TConvertedPayload {
    std::vector<std::byte> Bytes; // as the archive holds it
    std::optional<TConversion> Conversion;
    std::string NotConverted;
};

// A conversion that was told to stop: it leaves by this, and its result is nobody's.
struct TConversionStopped {};

// Bytes, a payload of Kind, converted once Budget has room for it; a payload that cannot be is
// given back with the reason, one whose conversion ran out of memory among them. Stop is checked
// every few milliseconds, and may throw TConversionStopped.
TConvertedPayload ConvertRead(TArchiveKind Kind, std::vector<std::byte> Bytes,
                              TConversionBudget& Budget, const TStopCheck& Stop = {});

// The worker threads a run that converts starts: one a core, eight at most; none on a machine of
// one core, where the run converts on its own thread.
unsigned ConversionThreads();

class TConversionPool {
public:
    // With no threads, Convert converts at once, on the caller's thread. Stopped, where given, is
    // the run's: the conversions see it set within milliseconds and leave. Budget bounds the
    // memory they hold together.
    explicit TConversionPool(unsigned Threads, const std::atomic<bool>* Stopped = nullptr,
                             std::int64_t Budget = DefaultConversionBudget());
    // The conversions under way are told to stop, those not begun are dropped, and every thread
    // has ended when the pool is gone: a run that ends early (stopped, or by an error) leaves
    // nothing running, and waits for nothing but the conversions' next check.
    ~TConversionPool();
    TConversionPool(const TConversionPool&) = delete;
    TConversionPool& operator=(const TConversionPool&) = delete;

    std::size_t Threads() const { return FThreads.size(); }

    // The conversion of Payload, begun by the first thread free, in the order asked. Its future
    // holds TConversionStopped where the run stopped or the pool went first.
    std::future<TConvertedPayload> Convert(TArchiveKind Kind, std::vector<std::byte> Payload);

private:
    void Work();
    // Drops the jobs not begun, tells those under way to stop and ends every thread.
    void Close();
    // Throws TConversionStopped once the run is stopped or the pool is going.
    void StopIfAsked() const;

    const std::atomic<bool>* FStopped;
    std::atomic<bool> FCancelled = false;
    TConversionBudget FBudget;
    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::packaged_task<TConvertedPayload()>> FJobs;
    bool FClosing = false;
    std::vector<std::thread> FThreads;
};

} // namespace quorvin
