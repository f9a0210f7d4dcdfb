/*
 * Turns text into signed 32-bit integers and back. tryStrToInt strips spaces and a sign, then
 * hands the rest to a hexadecimal or a decimal parser, both of which reject empty input and stray
 * characters; StrToInt wraps it and throws where it returns nothing.
 */
#include "base/conversions.h"

#include "base/error.h"

namespace urna {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> parseHex(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(d);
        // Checked after every digit, so the 64-bit value cannot wrap however long the input is.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Returns the magnitude, at most 2147483648.
std::optional<uint64_t> parseDecimal(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // The limit is one above the largest int32_t, because the sign is not known here and
        // -2147483648 must pass.
        if (value > 2147483648u)
            return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<int32_t> tryStrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // Takes one sign at most; "- 5" and "+-5" then fail in the parser.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::string_view rest = text.substr(i);

    size_t hexPrefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        hexPrefix = 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hexPrefix = 2;
    }
    if (hexPrefix > 0) {
        const auto bits = parseHex(rest.substr(hexPrefix));
        if (!bits)
            return std::nullopt;
        // Unsigned subtraction wraps, so "-$1" gives 0xFFFFFFFF, which the cast turns into -1, the
        // same result as "$FFFFFFFF".
        const uint32_t value = negative ? 0u - *bits : *bits;
        return static_cast<int32_t>(value);
    }

    const auto magnitude = parseDecimal(rest);
    if (!magnitude)
        return std::nullopt;
    // Negated in 64 bits, as 2147483648 itself does not fit in int32_t.
    if (negative)
        return static_cast<int32_t>(-static_cast<int64_t>(*magnitude));
    if (*magnitude > 2147483647u)
        return std::nullopt;
    return static_cast<int32_t>(*magnitude);
}

int32_t StrToInt(std::string_view text) {
    const auto value = tryStrToInt(text);
    if (!value)
        throw invalidIntegerError(text);
    return *value;
}

std::string IntToStr(int32_t value) {
    return std::to_string(value);
}

}  // namespace urna
