#pragma once

// Numbers as text, and the range check of a conversion to 32 bits.

#include <cstdint>
#include <string>

namespace quorvin {

// Decimal, with a minus sign for negative values.
std::string IntToStr(std::int64_t Value);

// Upper-case hexadecimal with at least Digits digits; more only when the value needs them.
std::string IntToHex(std::uint32_t Value, int Digits);

// Value as a signed 32-bit number; "Range check error" when it does not fit.
std::int32_t CheckedInt32(std::int64_t Value);

} // namespace quorvin
