#include "archive/ConversionPool.h"

#include "archive/Model3ds.h"
#include "archive/TgaImage.h"
#include "runtime/PngCodec.h"

#include <algorithm>
#include <utility>

namespace quorvin {

TConvertedPayload ConvertRead(TArchiveKind Kind, std::vector<std::byte> Bytes) {
    TConvertedPayload Result;
    Result.Bytes = std::move(Bytes);
    try {
        Result.Conversion = ConvertPayload(Kind, Result.Bytes);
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
    return Cores <= 1 ? 0 : std::min(Cores, 8u);
}

TConversionPool::TConversionPool(unsigned Threads) {
    FThreads.reserve(Threads);
    try {
        for (unsigned i = 0; i < Threads; ++i) {
            FThreads.emplace_back([this] { Work(); });
        }
    } catch (...) {
        // A thread the system would not start: those that did are ended before the pool is.
        Close();
        throw;
    }
}

TConversionPool::~TConversionPool() {
    Close();
}

void TConversionPool::Close() {
    {
        const std::lock_guard Lock(FLock);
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
    std::packaged_task<TConvertedPayload()> Job([Kind, Bytes = std::move(Payload)]() mutable {
        return ConvertRead(Kind, std::move(Bytes));
    });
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
        // An exception of the job (no memory for the pixels, say) reaches the run through the
        // future.
        Job();
    }
}

} // namespace quorvin
