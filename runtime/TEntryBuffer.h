#pragma once

// The block that entry data passes through when the system cannot copy between two files by
// itself. It is taken on first use, reused for every later entry, and never grows: an entry of
// any size moves through it piece by piece, so a huge entry costs no more memory than a small one.

#include <cstddef>
#include <memory>
#include <span>

namespace quorvin {

class TEntryBuffer {
public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    // The whole block; "Out of memory" when it cannot be had.
    std::span<std::byte> Get();

    // Gives the block back; the next Get takes a new one.
    void Release() noexcept { FData.reset(); }

private:
    std::unique_ptr<std::byte[]> FData;
};

} // namespace quorvin
