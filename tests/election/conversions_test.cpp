/*
 * Pins down which texts the 32-bit integer conversions accept. One table drives both tryStrToInt,
 * which answers with an empty optional on refusal, and StrToInt, which throws an Error quoting the
 * text, so the two cannot drift apart. Separate tests cover the encoding of that message and the
 * way back through IntToStr.
 */
#include "base/conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "base/codec.h"
#include "base/error.h"

namespace urna {
namespace {

struct Case {
    std::string text;
    std::optional<int32_t> value;  // nothing: the text is not an integer
};

// Hex digits give a 32-bit pattern, so "$FFFFFFFF" is 4294967295 - 4294967296 = -1, while decimal
// digits must fit the signed range and "2147483648" is refused. Leading spaces may come before the
// sign, and the sign before the hex prefix; a tab or a trailing space is refused.
const Case kCases[] = {
    {"0", 0},
    {"12", 12},
    {"0012", 12},
    {"000000000000000000012", 12},
    {"$10", 16},
    {"x1F", 31},
    {"X1f", 31},
    {"0x10", 16},
    {"0X1f", 31},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::numeric_limits<int32_t>::min()},
    {"$FFFFFFFF", -1},
    {"$0FFFFFFFF", -1},  // nine digits, eight of them significant
    {"$00000000010", 16},
    {"$FFFFFFFFF", std::nullopt},
    {"$100000000", std::nullopt},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"+2147483647", 2147483647},
    {"-2147483648", std::numeric_limits<int32_t>::min()},
    {"-02147483648", std::numeric_limits<int32_t>::min()},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"+5", 5},
    {"-5", -5},
    {"-0", 0},
    {"-$10", -16},
    {"-0x1", -1},
    {"   12", 12},
    {"  -12", -12},
    {"12 ", std::nullopt},
    {"\t12", std::nullopt},
    {"12\t", std::nullopt},
    {"- 12", std::nullopt},
    {"1 2", std::nullopt},
    {"+-1", std::nullopt},
    {"-+1", std::nullopt},
    {"--1", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"", std::nullopt},
    {" ", std::nullopt},
    {"12a", std::nullopt},
    {"a12", std::nullopt},
    {"0x", std::nullopt},
    {"0X", std::nullopt},
    {"$", std::nullopt},
    {"x", std::nullopt},
    {"$-1", std::nullopt},
    {"$ 1", std::nullopt},
    {"$1G", std::nullopt},
    {"0x$1", std::nullopt},
    {"00x1", std::nullopt},
    {"1e3", std::nullopt},
    {"1.0", std::nullopt},
    {"prcount1", std::nullopt},
};

TEST(Conversions, StrToIntTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        // Two optionals are equal when both are empty or both hold the same number, so this one
        // check covers refusals too.
        EXPECT_EQ(tryStrToInt(c.text), c.value);
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
        } else {
            try {
                StrToInt(c.text);
                // Unlike FAIL, this does not return from the test, so the remaining rows still
                // run.
                ADD_FAILURE() << "no error";
            } catch (const Error& error) {
                EXPECT_EQ(error.message(), "'" + c.text + "' is not a valid integer value");
            }
        }
    }
}

TEST(Conversions, MessageShowsCyrillicTextInUtf8) {
    const std::string text = utf8ToCp1251("Кол - во кандидатов");
    // In UTF-8 the text takes 34 bytes, 15 Cyrillic letters of two bytes and 4 ASCII characters,
    // so 19 proves StrToInt gets the converted form.
    ASSERT_EQ(text.size(), 19u);  // one byte per letter in windows-1251
    try {
        StrToInt(text);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), "'Кол - во кандидатов' is not a valid integer value");
    }
}

TEST(Conversions, IntToStrIsPlainDecimalAndReadsBack) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {1000000, "1000000"},
        {std::numeric_limits<int32_t>::max(), "2147483647"},
        {std::numeric_limits<int32_t>::min(), "-2147483648"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(IntToStr(value), text);
        // The minimum is the hard case: its magnitude, 2147483648, does not fit a positive
        // int32_t.
        EXPECT_EQ(StrToInt(IntToStr(value)), value);
    }
}

}  // namespace
}  // namespace urna
