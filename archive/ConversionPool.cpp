/*
 * Converts payloads on worker threads and hands each result back through a future. Convert queues
 * a job, Work takes it from the front and runs it outside the lock, and ConvertRead claims room in
 * the shared budget before it converts. A payload that fails to convert comes back with its bytes
 * and the reason as text, while a stop leaves as an exception.
 */
#include "archive/ConversionPool.h"

#include "archive/Model3ds.h"
#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"

#include <algorithm>
#include <utility>

namespace quorvin {

TConvertedPayload ConvertRead(TArchiveKind Kind, std::vector<std::byte> Bytes,
                              TConversionBudget& Budget, const TStopCheck& Stop) {
    TConvertedPayload Result;
    // Moved in before the try, so that the bytes are still there to return when the conversion
    // throws.
    Result.Bytes = std::move(Bytes);
    try {
        const TConversionBudget::TShare Share =
            Budget.Take(ConversionFootprint(Kind, Result.Bytes), Stop);
        Result.Conversion = ConvertPayload(Kind, Result.Bytes, Stop);
    } catch (const TConversionWithoutMemory& Error) {
        // What the conversion took is given back as it leaves: the entry is written as it is,
        // and the run goes on.
        Result.NotConverted = Error.ConsoleText();
    } catch (const TTgaError& Error) {
        Result.NotConverted = Error.ConsoleText();
    } catch (const TModelError& Error) {
        Result.NotConverted = Error.ConsoleText();
    } catch (const TPngError& Error) {
        Result.NotConverted = Error.ConsoleText();
    }
    return Result;
}

unsigned ConversionThreads() {
    const unsigned Cores = std::thread::hardware_concurrency();
    // The count may be 0 where the system does not tell, and is then treated as one core; 16 cores
    // give 8 threads.
    return Cores <= 1 ? 0 : std::min(Cores, 8u);
}

TConversionPool::TConversionPool(unsigned Threads, const std::atomic<bool>* Stopped,
                                 std::int64_t Budget)
    : FStopped(Stopped), FBudget(Budget) {
    FThreads.reserve(Threads);
    try {
        for (unsigned i = 0; i < Threads; ++i) {
            FThreads.emplace_back([this] { Work(); });
        }
    } catch (...) {
        // A thread the system would not start: those that did are ended before the pool is.
        Close();
        // The destructor does not run for an object whose constructor threw, and destroying a
        // joinable thread would end the program, so Close has to come first.
        throw;
    }
}

TConversionPool::~TConversionPool() {
    Close();
}

void TConversionPool::Close() {
    // Set before the joins, so that a job waiting for budget or converting leaves at its next
    // check instead of holding them up.
    FCancelled = true;
    {
        const std::lock_guard Lock(FLock);
        // Changed under the lock, so that a worker about to wait cannot miss the wake that
        // follows.
        FClosing = true;
        FJobs.clear();
    }
    FWake.notify_all();
    for (std::thread& Thread : FThreads) {
        if (Thread.joinable()) {
            Thread.join();
        }
    }
}

std::future<TConvertedPayload> TConversionPool::Convert(TArchiveKind Kind,
                                                        std::vector<std::byte> Payload) {
    std::packaged_task<TConvertedPayload()> Job([this, Kind, Bytes = std::move(Payload)]() mutable {
        StopIfAsked();
        return ConvertRead(Kind, std::move(Bytes), FBudget, [this] { StopIfAsked(); });
    });
    // Taken before the job is moved into the queue, after which a worker may already own it.
    std::future<TConvertedPayload> Result = Job.get_future();
    if (FThreads.empty()) {
        Job();
        return Result;
    }
    {
        const std::lock_guard Lock(FLock);
        FJobs.push_back(std::move(Job));
    }
    FWake.notify_one();
    return Result;
}

void TConversionPool::StopIfAsked() const {
    if (FCancelled || (FStopped != nullptr && *FStopped)) {
        throw TConversionStopped();
    }
}

void TConversionPool::Work() {
    for (;;) {
        std::packaged_task<TConvertedPayload()> Job;
        {
            std::unique_lock Lock(FLock);
            FWake.wait(Lock, [this] { return FClosing || !FJobs.empty(); });
            if (FClosing) {
                return;
            }
            Job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        // An exception of the job (a stop, say) reaches the run through the future.
        Job();
    }
}

} // namespace quorvin
