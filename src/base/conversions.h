// The text-to-integer and integer-to-text conversions used for counts and tallies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace urna {

// Optional leading spaces, an optional sign, then decimal digits, or hexadecimal digits after
// "$", "x", "X", "0x" or "0X"; nothing may follow. Decimal values must fit in 32 bits; up to eight
// significant hexadecimal digits are taken as the bits of a signed 32-bit number.
std::optional<int32_t> tryStrToInt(std::string_view text);
// As tryStrToInt, raising "'%s' is not a valid integer value" on failure.
int32_t StrToInt(std::string_view text);
std::string IntToStr(int32_t value);

}  // namespace urna
