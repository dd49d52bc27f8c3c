#pragma once

// Builds PAK archives, for the sample archives, the tests and the benchmarks: a 256-byte header,
// the entry table, then the entries' data, back to back in the order they were added. An archive
// comes whole in memory (Build), or piece by piece (Write), so that one of any size costs no
// more memory than its table when its entries' data is made as it is written (Filled).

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

    // An entry of Size bytes whose data is made only when the archive is written: bytes that do
    // not repeat within a piece, so that no entry is a run of one value.
    TPakBuilder& Filled(std::int32_t Code, std::int32_t Size) {
        FRecords.emplace_back(TFilled{Code, Size});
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
            Offset += DataSize(Record);
        }
        return Offset;
    }

    std::string Build() const {
        std::string Bytes;
        Write([&Bytes](std::string_view Piece) { Bytes += Piece; });
        return Bytes;
    }

    // Hands the archive to Sink(std::string_view) in order: the header with the table, then the
    // data, in pieces of at most kPiece bytes where it is made here.
    template <class TSink> void Write(TSink&& Sink) const {
        std::string Head(256, '\0');
        Head.replace(0, FSignature.size(), FSignature);
        PutLE32(Head, 4, FCount.value_or(static_cast<std::int32_t>(FRecords.size())));
        Head.reserve(static_cast<std::size_t>(TableEnd()));
        std::int32_t DataOffset = TableEnd();
        for (const auto& Record : FRecords) {
            std::int32_t Fields[3];
            if (const auto* Raw = std::get_if<TRaw>(&Record)) {
                Fields[0] = Raw->Code;
                Fields[1] = Raw->Offset;
                Fields[2] = Raw->Size;
            } else {
                Fields[0] = std::visit([](const auto& Entry) { return Entry.Code; }, Record);
                Fields[1] = DataOffset;
                Fields[2] = DataSize(Record);
                DataOffset += Fields[2];
            }
            for (const std::int32_t Field : Fields) {
                PutLE32(Head, Head.size(), Field);
            }
        }
        Sink(std::string_view(Head));

        std::string Piece;
        for (const auto& Record : FRecords) {
            if (const auto* Stored = std::get_if<TStored>(&Record)) {
                Sink(std::string_view(Stored->Data));
            } else if (const auto* Filled = std::get_if<TFilled>(&Record)) {
                if (Piece.empty()) {
                    Piece = FillPattern();
                }
                for (std::int32_t Left = Filled->Size; Left > 0;) {
                    const auto Part = std::min<std::size_t>(static_cast<std::size_t>(Left), kPiece);
                    Sink(std::string_view(Piece).substr(0, Part));
                    Left -= static_cast<std::int32_t>(Part);
                }
            }
        }
    }

    static constexpr std::size_t kPiece = std::size_t{1} << 20;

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
    struct TFilled {
        std::int32_t Code;
        std::int32_t Size;
    };
    struct TRaw {
        std::int32_t Code, Offset, Size;
    };
    using TRecord = std::variant<TStored, TFilled, TRaw>;

    std::int32_t TableEnd() const { return 256 + 12 * static_cast<std::int32_t>(FRecords.size()); }

    // The bytes the record adds to the archive's data.
    static std::int32_t DataSize(const TRecord& Record) {
        if (const auto* Stored = std::get_if<TStored>(&Record)) {
            return static_cast<std::int32_t>(Stored->Data.size());
        }
        if (const auto* Filled = std::get_if<TFilled>(&Record)) {
            return Filled->Size;
        }
        return 0;
    }

    // A piece of bytes from a xorshift generator.
    static std::string FillPattern() {
        std::string Bytes(kPiece, '\0');
        std::uint32_t State = 0x9E3779B9u;
        for (char& Byte : Bytes) {
            State ^= State << 13;
            State ^= State >> 17;
            State ^= State << 5;
            Byte = static_cast<char>(State);
        }
        return Bytes;
    }

    std::string FSignature;
    std::optional<std::int32_t> FCount;
    std::vector<TRecord> FRecords;
};

} // namespace quorvin
