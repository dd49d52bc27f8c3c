/*
 * Splits a 3D Studio byte range into chunks and decodes the fields inside them, throwing
 * TModelError as soon as a length does not fit. A chunk walk and a field reader each hold a span
 * of what is left and shorten it from the front as they read, so fields must be read in file
 * order. The bodies handed out are views into the caller's bytes, which must outlive them; texts
 * are copied out as UTF-8.
 */
#include "archive/Model3dsChunks.h"

#include "archive/PayloadSearch.h"
#include "runtime/Translation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvin {

namespace {

[[noreturn]] void ThrowLyingLength() {
    throw TModelError(Tr("a chunk lies about its length"));
}

[[noreturn]] void ThrowTooShort() {
    throw TModelError(Tr("a chunk is too short for what it holds"));
}

// The length of the well-formed UTF-8 sequence that starts Bytes: 0 where none does (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::span<const std::byte> Bytes) {
    // Bytes must not be empty; TextToUtf8 calls only while bytes remain.
    const auto Lead = std::to_integer<unsigned>(Bytes[0]);
    const std::size_t Length = Lead < 0x80   ? 1
                               : Lead < 0xC2 ? 0
                               : Lead < 0xE0 ? 2
                               : Lead < 0xF0 ? 3
                               : Lead < 0xF5 ? 4
                                             : 0;
    if (Length == 0 || Length > Bytes.size()) {
        return 0;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Point serves only the range check below.
    char32_t Point = Lead & (0x7F >> Length);
    for (std::size_t i = 1; i < Length; ++i) {
        const auto Next = std::to_integer<unsigned>(Bytes[i]);
        if ((Next & 0xC0) != 0x80) {
            return 0;
        }
        Point = Point << 6 | (Next & 0x3F);
    }
    // Indexed by length, the smallest code point that needs it: E0 80 80 decodes to 0, below
    // 0x800, so it is overlong.
    const char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool Valid =
        Point >= Least[Length] && Point <= 0x10FFFF && (Point < 0xD800 || Point > 0xDFFF);
    return Valid ? Length : 0;
}

} // namespace

std::optional<TChunk> TChunkWalk::Next() {
    CheckStop(FStop);
    if (FRest.empty()) {
        return std::nullopt;
    }
    if (FRest.size() < kChunkHead) {
        ThrowLyingLength();
    }
    const std::uint32_t Length = ReadLE32At(FRest, 2);
    // The length counts the head too. One below 6 would wrap the subtraction below, and 0 would
    // keep the walk on the same chunk for ever.
    if (Length < kChunkHead || Length > FRest.size()) {
        ThrowLyingLength();
    }
    const TChunk Chunk = {ReadLE16At(FRest, 0), FRest.subspan(kChunkHead, Length - kChunkHead)};
    FRest = FRest.subspan(Length);
    return Chunk;
}

std::span<const std::byte> TFieldReader::Take(std::size_t Count) {
    if (Count > FRest.size()) {
        ThrowTooShort();
    }
    const auto Taken = FRest.first(Count);
    FRest = FRest.subspan(Count);
    return Taken;
}

std::uint8_t TFieldReader::ReadByte() {
    return std::to_integer<std::uint8_t>(Take(1)[0]);
}

std::uint16_t TFieldReader::ReadLE16() {
    return static_cast<std::uint16_t>(ReadLE16At(Take(2), 0));
}

std::uint32_t TFieldReader::ReadLE32() {
    return ReadLE32At(Take(4), 0);
}

float TFieldReader::ReadFloat() {
    const float Value = std::bit_cast<float>(ReadLE32());
    if (!std::isfinite(Value)) {
        throw TModelError(Tr("it holds a number that is not finite"));
    }
    return Value;
}

std::string TFieldReader::ReadText() {
    const auto End = std::find(FRest.begin(), FRest.end(), std::byte{0});
    if (End == FRest.end()) {
        ThrowTooShort();
    }
    const auto Text = Take(static_cast<std::size_t>(End - FRest.begin()));
    Take(1);
    return TextToUtf8(Text);
}

void TFieldReader::ExpectItems(std::size_t Count, std::size_t Size) const {
    // Dividing avoids the overflow Count * Size could have; Size must not be 0. With 10 bytes left
    // and items of 8, 10 / 8 is 1, so a count of 2 throws.
    if (Count > FRest.size() / Size) {
        ThrowTooShort();
    }
}

std::string TextToUtf8(std::span<const std::byte> Bytes) {
    bool Valid = true;
    for (std::size_t At = 0; Valid && At < Bytes.size();) {
        const std::size_t Length = Utf8SequenceLength(Bytes.subspan(At));
        Valid = Length != 0;
        At += Length;
    }
    std::string Text;
    for (const std::byte Byte : Bytes) {
        const auto Code = std::to_integer<unsigned char>(Byte);
        // One malformed sequence anywhere turns every high byte of the text into two: E9 becomes
        // C3 A9.
        if (Valid || Code < 0x80) {
            Text += static_cast<char>(Code);
        } else {
            Text += static_cast<char>(0xC0 | Code >> 6);
            Text += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }
    return Text;
}

} // namespace quorvin
