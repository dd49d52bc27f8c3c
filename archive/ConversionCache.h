#pragma once

// Converted files kept in memory, within a bound: the ones used last stay, the others go first.
// What a caller holds stays whole for as long as it holds it, whatever the cache lets go.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quorvin {

using TConvertedBytes = std::shared_ptr<const std::vector<std::byte>>;

class TConversionCache {
public:
    explicit TConversionCache(std::int64_t MostBytes) : FMostBytes(MostBytes) {}

    // The bytes kept for Key, now the last used; nullptr when none are kept.
    TConvertedBytes Find(std::int32_t Key);

    // Keeps Bytes for Key, unless another thread kept some first: those are given back then. The
    // files used least lately go until the cache holds no more than its bound, Bytes excepted: a
    // file larger than the bound is kept alone.
    TConvertedBytes Keep(std::int32_t Key, TConvertedBytes Bytes);

    std::int64_t HeldBytes() const;

private:
    struct TKept {
        TConvertedBytes Bytes;
        std::list<std::int32_t>::iterator Use;
    };

    const std::int64_t FMostBytes;
    mutable std::mutex FLock;
    // The keys from the last used to the least.
    std::list<std::int32_t> FUses;
    std::unordered_map<std::int32_t, TKept> FKept;
    std::int64_t FHeld = 0;
};

} // namespace quorvin
