/*
 * Appends JSON to one growing string, with no tree in memory. Values, keys and opening brackets go
 * through BeginItem, which places the comma from two pieces of state: a stack with one flag for
 * each open object or array, and a mark that a key was just written. The caller must pair each
 * Begin with its End, since closing pops that stack.
 */
#include "archive/GltfJson.h"

#include <array>
#include <charconv>

namespace quorvin {

namespace {

template <typename TNumber> void AppendNumber(std::string& Text, TNumber Value) {
    std::array<char, 32> Digits;
    // 32 characters hold the longest results, 20 for a 64-bit integer and 24 for a double, so only
    // the end pointer is used.
    const auto End = std::to_chars(Digits.data(), Digits.data() + Digits.size(), Value).ptr;
    Text.append(Digits.data(), End);
}

} // namespace

void TJsonWriter::BeginItem() {
    // The key has already taken the comma and marked its object as non-empty, so its value adds
    // neither.
    if (FAfterKey) {
        FAfterKey = false;
        return;
    }
    if (!FHasItems.empty()) {
        if (FHasItems.back()) {
            FText += ',';
        }
        FHasItems.back() = true;
    }
}

void TJsonWriter::BeginObject() {
    BeginItem();
    FText += '{';
    FHasItems.push_back(false);
}

void TJsonWriter::EndObject() {
    FText += '}';
    FHasItems.pop_back();
}

void TJsonWriter::BeginArray() {
    BeginItem();
    FText += '[';
    FHasItems.push_back(false);
}

void TJsonWriter::EndArray() {
    FText += ']';
    FHasItems.pop_back();
}

void TJsonWriter::Key(std::string_view Name) {
    String(Name);
    FText += ':';
    // Set only after String, whose own BeginItem would otherwise use the mark up and leave out the
    // comma before the key.
    FAfterKey = true;
}

// Quotes, backslashes and control characters escaped; everything else, UTF-8 included, as it is.
void TJsonWriter::String(std::string_view Utf8) {
    BeginItem();
    FText += '"';
    for (const char Char : Utf8) {
        const auto Code = static_cast<unsigned char>(Char);
        if (Char == '"' || Char == '\\') {
            FText += '\\';
            FText += Char;
        } else if (Code < 0x20) {
            constexpr std::string_view kHex = "0123456789abcdef";
            FText += "\\u00";
            FText += kHex[Code >> 4];
            FText += kHex[Code & 0x0F];
        } else {
            FText += Char;
        }
    }
    FText += '"';
}

void TJsonWriter::Bool(bool Value) {
    BeginItem();
    FText += Value ? "true" : "false";
}

void TJsonWriter::Integer(std::uint64_t Value) {
    BeginItem();
    AppendNumber(FText, Value);
}

void TJsonWriter::Number(float Value) {
    BeginItem();
    AppendNumber(FText, Value);
}

void TJsonWriter::Number(double Value) {
    BeginItem();
    AppendNumber(FText, Value);
}

} // namespace quorvin
