// tryStrToInt and StrToInt against a reference written straight from the rules:
// optional leading spaces, an optional "+" or "-", then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X", and nothing after them. A decimal number must lie in
// [-2147483648, 2147483647]. A hexadecimal number may have up to eight significant digits (leading
// zeros do not count); its 32 bits are a signed number, and a "-" negates them modulo 2^32.
//
// Input: the text. Also checked: StrToInt gives the same value or raises the conversion message
// naming the text, and IntToStr of an accepted value converts back to it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/codec.h"
#include "base/conversions.h"
#include "base/error.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using urna::fuzz::fail;
using urna::fuzz::quoted;

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    const std::string_view digits = "0123456789abcdef";
    const char lower = c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
    const size_t at = digits.find(lower);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string_view withoutLeadingZeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

std::optional<int32_t> referenceHex(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (hexValue(c) < 0)
            return std::nullopt;
    }
    const std::string_view significant = withoutLeadingZeros(digits);
    if (significant.size() > 8)
        return std::nullopt;
    uint32_t bits = 0;
    for (const char c : significant)
        bits = bits << 4 | static_cast<uint32_t>(hexValue(c));
    if (negative)
        bits = ~bits + 1;
    return static_cast<int32_t>(bits);
}

std::optional<int32_t> referenceDecimal(std::string_view digits, bool negative) {
    if (digits.empty())
        return std::nullopt;
    for (const char c : digits) {
        if (!isDecimalDigit(c))
            return std::nullopt;
    }
    // Compared as digit strings, so that no arithmetic can overflow on the way.
    const std::string_view significant = withoutLeadingZeros(digits);
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (significant.size() > limit.size() ||
        (significant.size() == limit.size() && significant > limit)) {
        return std::nullopt;
    }
    int64_t magnitude = 0;
    for (const char c : significant)
        magnitude = magnitude * 10 + (c - '0');
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::optional<int32_t> referenceStrToInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix))
            return referenceHex(text.substr(prefix.size()), negative);
    }
    return referenceDecimal(text, negative);
}

std::string shown(const std::optional<int32_t>& value) {
    return value ? std::to_string(*value) : std::string("(fails)");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    urna::fuzz::FuzzInput input(data, size);
    const urna::fuzz::ExactCopy copy(input.rest());
    const std::string_view text = copy.view();

    const std::optional<int32_t> expected = referenceStrToInt(text);
    const std::optional<int32_t> got = urna::tryStrToInt(text);
    if (got != expected)
        fail("tryStrToInt agrees with the reference",
             {{"text", quoted(text)}, {"tryStrToInt", shown(got)}, {"reference", shown(expected)}});

    try {
        const int32_t value = urna::StrToInt(text);
        if (!expected || value != *expected)
            fail("StrToInt agrees with tryStrToInt",
                 {{"text", quoted(text)}, {"StrToInt", std::to_string(value)}});
    } catch (const urna::Error& error) {
        const std::string message =
            "'" + urna::cp1251ToUtf8(text) + "' is not a valid integer value";
        if (expected || error.message() != message)
            fail("StrToInt fails with the conversion message exactly when tryStrToInt fails",
                 {{"text", quoted(text)}, {"message", quoted(error.message())}});
    }

    if (expected) {
        const std::string decimal = urna::IntToStr(*expected);
        if (urna::tryStrToInt(decimal) != expected || decimal != std::to_string(*expected))
            fail("IntToStr gives plain decimal text that converts back",
                 {{"text", quoted(text)}, {"IntToStr", quoted(decimal)}});
    }
    return 0;
}
