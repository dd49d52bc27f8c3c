/*
 * Pairs a list of keys in order of use with a map that holds each key's bytes and its place in the
 * list; both change together under one lock.
 */
#include "archive/ConversionCache.h"

namespace quorvin {

TConvertedBytes TConversionCache::Find(std::int32_t Key) {
    const std::lock_guard Lock(FLock);
    const auto Found = FKept.find(Key);
    if (Found == FKept.end()) {
        return nullptr;
    }
    // Splicing moves the node itself, so the iterator kept in the map stays valid.
    FUses.splice(FUses.begin(), FUses, Found->second.Use);
    return Found->second.Bytes;
}

TConvertedBytes TConversionCache::Keep(std::int32_t Key, TConvertedBytes Bytes) {
    const std::lock_guard Lock(FLock);
    if (const auto Found = FKept.find(Key); Found != FKept.end()) {
        FUses.splice(FUses.begin(), FUses, Found->second.Use);
        return Found->second.Bytes;
    }
    FUses.push_front(Key);
    FKept.emplace(Key, TKept{Bytes, FUses.begin()});
    FHeld += static_cast<std::int64_t>(Bytes->size());
    // The newest key is spared: with a bound of 100, keeping 80 and then 150 drops the 80 and
    // holds 150.
    while (FHeld > FMostBytes && FUses.size() > 1) {
        const auto Last = FKept.find(FUses.back());
        FHeld -= static_cast<std::int64_t>(Last->second.Bytes->size());
        FKept.erase(Last);
        FUses.pop_back();
    }
    return Bytes;
}

std::int64_t TConversionCache::HeldBytes() const {
    const std::lock_guard Lock(FLock);
    return FHeld;
}

} // namespace quorvin
