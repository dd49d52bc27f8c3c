#pragma once

// The memory the conversions of a run may hold at once: the decoded pixels of the images, the
// models read, the files made of them. A conversion starts only when what it will hold fits beside
// what those under way hold; one always may, whatever it holds, so that a single large image
// still converts, alone.

#include "runtime/StopCheck.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorvin {

// A budget of a few hundred mebibytes: 512 MiB, or a quarter of the machine's memory where that
// is less (and 256 MiB at most where an address is 32 bits wide).
std::int64_t DefaultConversionBudget();

class TConversionBudget {
public:
    explicit TConversionBudget(std::int64_t MostBytes) : FMostBytes(MostBytes) {}
    TConversionBudget(const TConversionBudget&) = delete;
    TConversionBudget& operator=(const TConversionBudget&) = delete;

    // Bytes of the budget, held from Take until the share goes.
    class TShare {
    public:
        TShare(TConversionBudget& Budget, std::int64_t Bytes) : FBudget(&Budget), FBytes(Bytes) {}
        TShare(TShare&& Other) noexcept : FBudget(Other.FBudget), FBytes(Other.FBytes) {
            Other.FBudget = nullptr;
        }
        TShare(const TShare&) = delete;
        TShare& operator=(const TShare&) = delete;
        TShare& operator=(TShare&&) = delete;
        ~TShare() {
            if (FBudget != nullptr) {
                FBudget->Give(FBytes);
            }
        }

    private:
        TConversionBudget* FBudget;
        std::int64_t FBytes;
    };

    // Waits until Bytes fit beside the shares held, or none is, and takes them. Stop is checked
    // while it waits, every few milliseconds.
    TShare Take(std::int64_t Bytes, const TStopCheck& Stop = {});

    std::int64_t HeldBytes() const;

private:
    void Give(std::int64_t Bytes);

    const std::int64_t FMostBytes;
    mutable std::mutex FLock;
    std::condition_variable FFreed;
    std::int64_t FHeld = 0;
    int FShares = 0;
};

} // namespace quorvin
