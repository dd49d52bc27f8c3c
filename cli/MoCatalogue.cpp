/*
 * Reads a compiled catalogue into a map once, then answers look-ups from the map alone. TReader
 * checks the magic number, settles the byte order and tests each read against the end of the
 * bytes; the constructor fetches every original and its translation through it, then takes the
 * plural rule from the header. Both look-ups fall back to the English text they were given.
 */
#include "cli/MoCatalogue.h"

#include <cstdint>
#include <stdexcept>

namespace quorvin {

namespace {

constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kSwappedMagic = 0xDE120495;

class TReader {
public:
    explicit TReader(std::string_view Bytes) : FBytes(Bytes) {
        // FSwapped is still false here, so this word is read low byte first. A file in the other
        // order shows up as 0xDE120495, and later words are then put together high byte first.
        const std::uint32_t Magic = Word(0);
        if (Magic != kMagic && Magic != kSwappedMagic) {
            Fail();
        }
        FSwapped = Magic == kSwappedMagic;
    }

    [[noreturn]] static void Fail() {
        throw std::invalid_argument("not a compiled message catalogue");
    }

    std::uint32_t Word(std::size_t At) const {
        // Comparing At with the size first keeps the subtraction from wrapping.
        if (At > FBytes.size() || FBytes.size() - At < 4) {
            Fail();
        }
        std::uint32_t Value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto Byte =
                static_cast<std::uint32_t>(static_cast<unsigned char>(FBytes[At + i]));
            Value |= Byte << (FSwapped ? 8 * (3 - i) : 8 * i);
        }
        return Value;
    }

    // String Index of the table at TableAt: its length, then its offset.
    std::string_view String(std::uint32_t TableAt, std::uint32_t Index) const {
        // Eight bytes for each string: string 2 of a table at 28 has its length at 44 and its
        // offset at 48.
        const std::size_t Entry = TableAt + std::size_t{Index} * 8;
        const std::uint32_t Length = Word(Entry);
        const std::uint32_t Offset = Word(Entry + 4);
        if (Offset > FBytes.size() || FBytes.size() - Offset < Length) {
            Fail();
        }
        return FBytes.substr(Offset, Length);
    }

private:
    std::string_view FBytes;
    bool FSwapped = false;
};

// The expression after "plural=" in the header's Plural-Forms line, or "" for none.
std::string_view PluralExpression(std::string_view Header) {
    const std::size_t Line = Header.find("Plural-Forms:");
    if (Line == std::string_view::npos) {
        return {};
    }
    // "nplurals=" does not match, having an s before the equals sign: "nplurals=2; plural=n != 1;"
    // yields "n != 1".
    const std::size_t Start = Header.find("plural=", Line);
    if (Start == std::string_view::npos) {
        return {};
    }
    const std::size_t From = Start + 7;
    const std::size_t End = Header.find_first_of(";\n", From);
    return Header.substr(From, End == std::string_view::npos ? End : End - From);
}

} // namespace

TMoCatalogue::TMoCatalogue(std::string_view Bytes) {
    const TReader Reader(Bytes);
    const std::uint32_t Count = Reader.Word(8);
    const std::uint32_t Originals = Reader.Word(12);
    const std::uint32_t Translations = Reader.Word(16);
    for (std::uint32_t i = 0; i < Count; ++i) {
        const std::string_view Original = Reader.String(Originals, i);
        const std::string_view Translation = Reader.String(Translations, i);
        // The translation keeps its zero bytes, which TranslatePlural needs to tell the forms
        // apart. Of two equal keys emplace keeps the first.
        FTexts.emplace(std::string(Original.substr(0, Original.find('\0'))),
                       std::string(Translation));
    }
    const auto Header = FTexts.find("");
    if (Header != FTexts.end()) {
        const std::string_view Expression = PluralExpression(Header->second);
        if (!Expression.empty()) {
            // A malformed expression throws std::invalid_argument, which refuses the whole
            // catalogue; with no expression the English rule stays.
            FRule = TPluralRule(Expression);
        }
    }
}

std::string TMoCatalogue::Translate(const char* Msgid) const {
    const auto Found = FTexts.find(Msgid);
    if (Found == FTexts.end() || Found->second.empty()) {
        return Msgid;
    }
    // For a plural entry this is its first form.
    return Found->second.substr(0, Found->second.find('\0'));
}

std::string TMoCatalogue::TranslatePlural(const char* One, const char* Many,
                                          std::uint64_t Count) const {
    const auto Found = FTexts.find(One);
    if (Found != FTexts.end()) {
        // The form the rule picks; a catalogue with fewer forms falls back to English.
        std::string_view Forms = Found->second;
        // Each turn drops one form: for form 2 of a, b, c the first two go and c is returned once
        // Form is 0. Form is lowered only when it is not 0, so it cannot wrap.
        for (std::uint64_t Form = FRule.FormFor(Count); !Forms.empty(); --Form) {
            const std::size_t End = Forms.find('\0');
            if (Form == 0) {
                return std::string(Forms.substr(0, End));
            }
            if (End == std::string_view::npos) {
                break;
            }
            Forms.remove_prefix(End + 1);
        }
    }
    return Count == 1 ? One : Many;
}

} // namespace quorvin
