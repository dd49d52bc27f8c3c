#pragma once

// An archive held in memory. Its table can be made to appear at any distance into the file
// (TableShift), as in a huge archive whose records sit just below 2 GiB, without a huge file.

#include "runtime/TStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace quorvin::test {

class TMemoryStream final : public TStream {
public:
    explicit TMemoryStream(std::string Bytes, std::int64_t TableShift = 0)
        : FBytes(std::move(Bytes)), FShift(TableShift) {}

    // Offsets from 256 + TableShift on map to offset 256 of the bytes.
    void Seek(std::int64_t Offset) override {
        FPosition = Offset >= 256 + FShift ? Offset - FShift : Offset;
    }

    std::int64_t Read(void* Buffer, std::int64_t Count) override {
        if (FPosition < 0 || FPosition >= std::ssize(FBytes)) {
            return 0;
        }
        const std::int64_t Part = std::min(Count, std::ssize(FBytes) - FPosition);
        std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<std::size_t>(Part));
        FPosition += Part;
        return Part;
    }

    std::int64_t Position() const override {
        return FPosition >= 256 ? FPosition + FShift : FPosition;
    }
    std::int64_t Size() const override { return std::ssize(FBytes) + FShift; }

private:
    std::string FBytes;
    std::int64_t FShift;
    std::int64_t FPosition = 0;
};

} // namespace quorvin::test
