#include "runtime/TEntryBuffer.h"

#include "runtime/TError.h"

#include <new>

namespace quorvin {

std::span<std::byte> TEntryBuffer::Get() {
    if (!FData) {
        FData.reset(new (std::nothrow) std::byte[kCapacity]);
        if (!FData) {
            ThrowOutOfMemory();
        }
    }
    return {FData.get(), kCapacity};
}

} // namespace quorvin
