#pragma once

// The names of output files: the entry's index with leading zeros up to the width of the entry
// count, then an extension made from its type code ("07.mp3", "3.1A2").

#include <cstdint>
#include <string>

namespace quorvin {

// How many characters the count has in decimal: every output name has that many digits.
std::int32_t DigitsOf(std::int32_t Count);

// Number in decimal, with leading zeros up to Digits characters.
std::string PadNumber(std::int32_t Number, std::int32_t Digits);

// ".wav", ".mp3", or a dot and the code in upper-case hexadecimal (two digits at least).
std::string ExtensionFor(std::int32_t Code);

// The name a run gives the file of entry Index.
std::string EntryFileName(std::int32_t Index, std::int32_t Digits, std::int32_t Code);

} // namespace quorvin
