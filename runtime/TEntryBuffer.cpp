/*
 * Takes one block on first use; the nothrow new lets a failed allocation and a refusal by
 * CanAllocate end in the same error.
 */
#include "runtime/TEntryBuffer.h"

#include "runtime/Sys.h"
#include "runtime/TError.h"

#include <new>

namespace quorvin {

std::span<std::byte> TEntryBuffer::Get() {
    if (!FData && sys::CanAllocate()) {
        FData.reset(new (std::nothrow) std::byte[kCapacity]);
    }
    if (!FData) {
        ThrowOutOfMemory();
    }
    return {FData.get(), kCapacity};
}

} // namespace quorvin
