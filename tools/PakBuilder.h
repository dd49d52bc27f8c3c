#pragma once

// Builds PAK archives in memory, for the sample archives and the tests: a 256-byte header, the
// entry table, then the entries' data, back to back in the order they were added.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvin {

class TPakBuilder {
public:
    explicit TPakBuilder(std::string_view Signature = "SND") : FSignature(Signature) {}

    // An entry whose data the archive holds; its record points at that data.
    TPakBuilder& Entry(std::int32_t Code, std::string Data) {
        FRecords.emplace_back(TStored{Code, std::move(Data)});
        return *this;
    }

    // A record with fields of its own, pointing wherever they say.
    TPakBuilder& Record(std::int32_t Code, std::int32_t Offset, std::int32_t Size) {
        FRecords.emplace_back(TRaw{Code, Offset, Size});
        return *this;
    }

    // A record of zeros: no entry.
    TPakBuilder& Empty() { return Record(0, 0, 0); }

    // The header's entry count; by default the number of records added.
    TPakBuilder& Count(std::int32_t Count) {
        FCount = Count;
        return *this;
    }

    // Where the data of the next stored entry will begin.
    std::int32_t NextDataOffset() const {
        std::int32_t Offset = TableEnd();
        for (const auto& Record : FRecords) {
            if (const auto* Stored = std::get_if<TStored>(&Record)) {
                Offset += static_cast<std::int32_t>(Stored->Data.size());
            }
        }
        return Offset;
    }

    std::string Build() const {
        std::string Bytes(256, '\0');
        Bytes.replace(0, FSignature.size(), FSignature);
        PutLE32(Bytes, 4, FCount.value_or(static_cast<std::int32_t>(FRecords.size())));
        std::string Data;
        for (const auto& Record : FRecords) {
            std::int32_t Fields[3];
            if (const auto* Stored = std::get_if<TStored>(&Record)) {
                Fields[0] = Stored->Code;
                Fields[1] = TableEnd() + static_cast<std::int32_t>(Data.size());
                Fields[2] = static_cast<std::int32_t>(Stored->Data.size());
                Data += Stored->Data;
            } else {
                const auto& Raw = std::get<TRaw>(Record);
                Fields[0] = Raw.Code;
                Fields[1] = Raw.Offset;
                Fields[2] = Raw.Size;
            }
            for (const std::int32_t Field : Fields) {
                PutLE32(Bytes, Bytes.size(), Field);
            }
        }
        return Bytes + Data;
    }

    static void PutLE32(std::string& Bytes, std::size_t At, std::int32_t Value) {
        const auto Bits = static_cast<std::uint32_t>(Value);
        const char Le[4] = {static_cast<char>(Bits), static_cast<char>(Bits >> 8),
                            static_cast<char>(Bits >> 16), static_cast<char>(Bits >> 24)};
        Bytes.replace(At, std::min<std::size_t>(4, Bytes.size() - At), Le, 4);
    }

private:
    struct TStored {
        std::int32_t Code;
        std::string Data;
    };
    struct TRaw {
        std::int32_t Code, Offset, Size;
    };

    std::int32_t TableEnd() const { return 256 + 12 * static_cast<std::int32_t>(FRecords.size()); }

    std::string FSignature;
    std::optional<std::int32_t> FCount;
    std::vector<std::variant<TStored, TRaw>> FRecords;
};

} // namespace quorvin
