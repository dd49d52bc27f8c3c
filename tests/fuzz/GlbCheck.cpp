/*
 * Walks a binary glTF file front to back, refusing at the first thing that does not hold and
 * returning that reason as text. The frame is checked first, each length being compared with the
 * real size before it is used to find the next part. The JSON chunk then goes to a
 * recursive-descent parser that builds no values and just moves one offset forward through the
 * text. Its methods return false on a fault after storing the message, and callers pass that false
 * straight up, so the first fault is the one reported.
 */
#include "tests/fuzz/GlbCheck.h"

#include <cstdint>
#include <cstring>

namespace quorvin::fuzz {

namespace {

// Deeper than the glTF writer ever nests (its nodes are a flat list): a text that goes this deep
// is wrong already, and the parser's stack stays small.
constexpr int kMaxDepth = 32;

// A parser that only says whether a JSON text holds together, and where it first does not.
class TJsonParser {
public:
    explicit TJsonParser(std::string_view Text) : FText(Text) {}

    // Good for one call per parser, since the offset is not set back to the start. A bare scalar
    // such as 42 is refused here, before Value, which would accept it.
    std::optional<std::string> Fault() {
        SkipSpace();
        if (!Peek('{') && !Peek('[')) {
            return Refuse("the text is no object or array");
        }
        if (!Value(0)) {
            return FFault;
        }
        SkipSpace();
        if (FAt != FText.size()) {
            return Refuse("something follows the top value");
        }
        return std::nullopt;
    }

private:
    std::optional<std::string> Refuse(const char* Why) {
        FFault = std::string(Why) + " at offset " + std::to_string(FAt);
        return FFault;
    }

    // Lets a parsing method record its reason and return false in one statement. Callers must not
    // go on after a false, or a later fault would overwrite the first.
    bool Fail(const char* Why) {
        Refuse(Why);
        return false;
    }

    bool Peek(char Letter) const { return FAt < FText.size() && FText[FAt] == Letter; }

    bool Take(char Letter) {
        if (!Peek(Letter)) {
            return false;
        }
        ++FAt;
        return true;
    }

    // strchr also finds the terminator of its list, so without the last test a NUL byte would pass
    // as white space.
    void SkipSpace() {
        while (FAt < FText.size() && std::strchr(" \t\n\r", FText[FAt]) != nullptr &&
               FText[FAt] != '\0') {
            ++FAt;
        }
    }

    bool Value(int Depth) {
        // The top value has depth 0, so 33 brackets may stand inside one another; a value within
        // the 33rd is refused.
        if (Depth > kMaxDepth) {
            return Fail("the values nest too deep");
        }
        SkipSpace();
        if (Peek('{')) {
            return Members(Depth);
        }
        if (Peek('[')) {
            return Items(Depth);
        }
        if (Peek('"')) {
            return String();
        }
        // What follows the word is not looked at here: in [nullx] the x is left over and Items
        // refuses it as an array not closed.
        for (const char* Word : {"true", "false", "null"}) {
            if (FText.substr(FAt, std::strlen(Word)) == Word) {
                FAt += std::strlen(Word);
                return true;
            }
        }
        return Number();
    }

    bool Members(int Depth) {
        ++FAt; // {
        SkipSpace();
        if (Take('}')) {
            return true;
        }
        // After a comma the loop demands another name, so {"a":1,} is refused. Names that occur
        // twice are accepted.
        do {
            SkipSpace();
            if (!Peek('"')) {
                return Fail("a member has no name");
            }
            if (!String()) {
                return false;
            }
            SkipSpace();
            if (!Take(':')) {
                return Fail("a member's name is not followed by a colon");
            }
            if (!Value(Depth + 1)) {
                return false;
            }
            SkipSpace();
        } while (Take(','));
        return Take('}') || Fail("an object is not closed");
    }

    bool Items(int Depth) {
        ++FAt; // [
        SkipSpace();
        if (Take(']')) {
            return true;
        }
        do {
            if (!Value(Depth + 1)) {
                return false;
            }
            SkipSpace();
        } while (Take(','));
        return Take(']') || Fail("an array is not closed");
    }

    bool Digits() {
        const std::size_t From = FAt;
        while (FAt < FText.size() && FText[FAt] >= '0' && FText[FAt] <= '9') {
            ++FAt;
        }
        return FAt > From;
    }

    bool Number() {
        Take('-');
        // A leading zero stands alone: of 01 the 0 is taken and the 1 stays behind, where the
        // caller finds neither a comma nor a closing bracket.
        if (!Take('0') && !Digits()) {
            return Fail("a value is no number, text, literal, object or array");
        }
        if (Take('.') && !Digits()) {
            return Fail("a number's point is not followed by digits");
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) {
                Take('-');
            }
            if (!Digits()) {
                return Fail("a number's exponent has no digits");
            }
        }
        return true;
    }

    // Four hex digits after \u.
    bool Hex4(std::uint32_t& Code) {
        Code = 0;
        for (int i = 0; i < 4; ++i, ++FAt) {
            if (FAt >= FText.size()) {
                return false;
            }
            const char Letter = FText[FAt];
            const int Digit = Letter >= '0' && Letter <= '9'   ? Letter - '0'
                              : Letter >= 'a' && Letter <= 'f' ? Letter - 'a' + 10
                              : Letter >= 'A' && Letter <= 'F' ? Letter - 'A' + 10
                                                               : -1;
            if (Digit < 0) {
                return false;
            }
            Code = Code << 4 | static_cast<std::uint32_t>(Digit);
        }
        return true;
    }

    bool Escape() {
        ++FAt; // the backslash
        if (FAt >= FText.size()) {
            return Fail("a text ends within an escape");
        }
        const char Letter = FText[FAt++];
        // The NUL test is needed because strchr matches its list's terminator too.
        if (std::strchr("\"\\/bfnrt", Letter) != nullptr && Letter != '\0') {
            return true;
        }
        std::uint32_t Code = 0;
        if (Letter != 'u' || !Hex4(Code)) {
            return Fail("a text holds an escape JSON does not know");
        }
        if (Code >= 0xDC00 && Code <= 0xDFFF) {
            return Fail("a text holds a low surrogate on its own");
        }
        if (Code >= 0xD800 && Code <= 0xDBFF) {
            std::uint32_t Low = 0;
            if (!Take('\\') || !Take('u') || !Hex4(Low) || Low < 0xDC00 || Low > 0xDFFF) {
                return Fail("a text holds a high surrogate without its low one");
            }
        }
        return true;
    }

    // One character of UTF-8 from FAt on, of 2 to 4 bytes, shortest form, no surrogate, at most
    // U+10FFFF.
    bool Utf8() {
        // Past the end this gives 0, which is below every allowed second or later byte, so a
        // character cut off by the end of the text fails the range test.
        const auto Byte = [&](std::size_t At) {
            return At < FText.size() ? static_cast<unsigned char>(FText[At]) : 0u;
        };
        const unsigned Lead = Byte(FAt);
        std::size_t Length = 0;
        unsigned Low = 0x80, High = 0xBF;
        // C0 and C1 are left out because they could only spell characters below 0x80, which fit in
        // one byte.
        if (Lead >= 0xC2 && Lead <= 0xDF) {
            Length = 2;
        } else if (Lead >= 0xE0 && Lead <= 0xEF) {
            Length = 3;
            // Only the second byte's range depends on the lead. After E0 it starts at A0, as E0 9F
            // BF would be U+07FF, which fits in two bytes; after ED it stops at 9F, as ED A0 80
            // would be the surrogate U+D800.
            Low = Lead == 0xE0 ? 0xA0 : 0x80;
            High = Lead == 0xED ? 0x9F : 0xBF;
        } else if (Lead >= 0xF0 && Lead <= 0xF4) {
            Length = 4;
            // F0 8F BF BF would be U+FFFF, which fits in three bytes, and F4 8F BF BF is U+10FFFF,
            // the last character there is.
            Low = Lead == 0xF0 ? 0x90 : 0x80;
            High = Lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return Fail("a text holds a byte that starts no UTF-8 character");
        }
        for (std::size_t i = 1; i < Length; ++i) {
            const unsigned Next = Byte(FAt + i);
            if (Next < (i == 1 ? Low : 0x80) || Next > (i == 1 ? High : 0xBF)) {
                return Fail("a text holds a UTF-8 character cut short or not in its shortest form");
            }
        }
        FAt += Length;
        return true;
    }

    // Expects the offset on the opening quote, which callers have peeked at. Member names come
    // through here as well as values.
    bool String() {
        ++FAt; // "
        while (FAt < FText.size()) {
            // Unsigned, since a byte from 0x80 up could be negative as a char and be taken for a
            // control character.
            const auto Letter = static_cast<unsigned char>(FText[FAt]);
            if (Letter == '"') {
                ++FAt;
                return true;
            }
            if (Letter < 0x20) {
                return Fail("a text holds a control character unescaped");
            }
            if (Letter == '\\') {
                if (!Escape()) {
                    return false;
                }
            } else if (Letter < 0x80) {
                ++FAt;
            } else if (!Utf8()) {
                return false;
            }
        }
        return Fail("a text is not closed");
    }

    std::string_view FText;
    std::size_t FAt = 0;
    std::optional<std::string> FFault;
};

// Does not check bounds: the caller must know that four bytes lie at At. Shifting byte by byte
// gives the same value on any host, so 02 00 00 00 reads as 2.
std::uint32_t ReadLE32(std::span<const std::byte> Bytes, std::size_t At) {
    std::uint32_t Value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        Value |= std::to_integer<std::uint32_t>(Bytes[At + i]) << (8 * i);
    }
    return Value;
}

// Length is passed along because a text may contain a NUL, as "BIN\0" does, where strlen would
// stop short.
bool HoldsText(std::span<const std::byte> Bytes, std::size_t At, const char* Text,
               std::size_t Length) {
    return Bytes.size() >= At + Length && std::memcmp(Bytes.data() + At, Text, Length) == 0;
}

} // namespace

std::optional<std::string> JsonFault(std::string_view Json) {
    return TJsonParser(Json).Fault();
}

std::optional<std::string> GlbFault(std::span<const std::byte> Glb) {
    // 20 bytes are the 12-byte file header and the 8-byte head of the first chunk, which makes the
    // fixed reads up to offset 19 and the later subtraction of 20 valid.
    if (Glb.size() < 20 || !HoldsText(Glb, 0, "glTF", 4)) {
        return "it does not start with \"glTF\" and the head of a chunk";
    }
    if (ReadLE32(Glb, 4) != 2) {
        return "its version is " + std::to_string(ReadLE32(Glb, 4)) + ", not 2";
    }
    if (ReadLE32(Glb, 8) != Glb.size()) {
        return "its length field says " + std::to_string(ReadLE32(Glb, 8)) + " bytes, it has " +
               std::to_string(Glb.size());
    }
    const std::size_t JsonLength = ReadLE32(Glb, 12);
    if (!HoldsText(Glb, 16, "JSON", 4)) {
        return "its first chunk is not of type \"JSON\"";
    }
    if (JsonLength % 4 != 0 || JsonLength > Glb.size() - 20) {
        return "its JSON chunk's length " + std::to_string(JsonLength) +
               " is no multiple of 4 or runs past the file";
    }
    // The view includes the chunk's padding: trailing spaces pass as white space, while NUL bytes
    // are refused as something after the top value.
    const std::string_view Json(reinterpret_cast<const char*>(Glb.data()) + 20, JsonLength);
    if (const auto Fault = JsonFault(Json)) {
        return "its JSON text does not parse: " + *Fault;
    }
    const std::size_t BinAt = 20 + JsonLength;
    // The binary chunk may be absent, but the file must then end exactly where the JSON chunk
    // does.
    if (BinAt == Glb.size()) {
        return std::nullopt;
    }
    if (Glb.size() - BinAt < 8 || !HoldsText(Glb, BinAt + 4, "BIN\0", 4)) {
        return "what follows its JSON chunk is no binary chunk";
    }
    const std::size_t BinLength = ReadLE32(Glb, BinAt);
    // The binary chunk has to fill the rest exactly: with 8 bytes of JSON it starts at 28, so a
    // 40-byte file needs a length of 40 - 28 - 8 = 4.
    if (BinLength % 4 != 0 || BinLength != Glb.size() - BinAt - 8) {
        return "its binary chunk's length " + std::to_string(BinLength) +
               " is no multiple of 4 or does not end at the file's end";
    }
    return std::nullopt;
}

} // namespace quorvin::fuzz
