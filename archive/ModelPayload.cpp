/*
 * Recognises an embedded 3D Studio file by testing candidate offsets for two chunk heads in a row
 * that agree with the bytes left in the entry.
 */
#include "archive/ModelPayload.h"

#include "archive/PayloadSearch.h"

namespace quorvin {

namespace {

constexpr std::size_t kChunkHead = 6;
constexpr std::uint32_t kMainChunk = 0x4D4D;
constexpr std::uint32_t kVersionChunk = 0x0002;
constexpr std::uint32_t kEditorChunk = 0x3D3D;

} // namespace

std::optional<std::int64_t> Find3dsPayload(TEntryReader& Entry) {
    const std::int64_t Size = Entry.Size();
    return FindFirstOffset(
        Entry, 2 * kChunkHead, [&](std::int64_t At, std::span<const std::byte> Bytes) {
            // The size test comes first, as the reads after it need both heads present. In a
            // 1000-byte entry, a model at 24 must declare 976.
            if (Bytes.size() < 2 * kChunkHead || ReadLE16At(Bytes, 0) != kMainChunk ||
                ReadLE32At(Bytes, 2) != static_cast<std::uint64_t>(Size - At)) {
                return false;
            }
            const std::uint32_t First = ReadLE16At(Bytes, kChunkHead);
            const std::int64_t FirstLength = ReadLE32At(Bytes, kChunkHead + 2);
            // The first sub-chunk starts 6 bytes in, so with 976 left its length may run from 6 to
            // 970.
            return (First == kVersionChunk || First == kEditorChunk) &&
                   FirstLength >= static_cast<std::int64_t>(kChunkHead) &&
                   FirstLength <= Size - At - static_cast<std::int64_t>(kChunkHead);
        });
}

} // namespace quorvin
