#include "base/codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace urna {
namespace {

// Converts with glibc's iconv; nothing when iconv refuses the text.
std::optional<std::string> viaIconv(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in = text;
    std::string out(16 * text.size() + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Codec, EveryByteDecodesAsIconvSaysAndRoundTrips) {
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = cp1251ToUtf8(byte);
        const auto expected = viaIconv("UTF-8", "CP1251", byte);
        if (expected) {
            EXPECT_EQ(utf8, *expected);
            EXPECT_EQ(viaIconv("CP1251", "UTF-8", utf8), byte);
        } else {
            // The byte the code page leaves undefined keeps its own number as its character.
            ++undefined;
            EXPECT_EQ(b, 0x98);
            EXPECT_EQ(cp1251Decode(static_cast<unsigned char>(b)), U'\u0098');
        }
        EXPECT_EQ(utf8ToCp1251(utf8), byte);
        EXPECT_EQ(cp1251Encode(cp1251Decode(static_cast<unsigned char>(b))), byte[0]);
    }
    EXPECT_EQ(undefined, 1);
}

TEST(Codec, KnownLetters) {
    EXPECT_EQ(cp1251ToUtf8("\xC0\xFF\xA8\xB8\x88\xB9"), "АяЁё€№");
    EXPECT_EQ(utf8ToCp1251("Иванов Пётр"), "\xC8\xE2\xE0\xED\xEE\xE2 \xCF\xB8\xF2\xF0");
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const std::pair<const char*, const char*> cases[] = {
        {"中", "?"},
        {"é", "?"},
        {"a😀b", "a?b"},
        {"ÄÖÜ", "???"},
        {"\xFF", "?"},              // not UTF-8 at all
        {"a\x80z", "a?z"},          // a continuation byte on its own
        {"a\xD0z", "a?z"},          // a sequence cut short
        {"\xD0", "?"},              // cut short by the end of the text
        {"\xC0\xAF", "?"},          // an overlong "/" must not become "/"
        {"\xF4\x90\x80\x80", "?"},  // beyond U+10FFFF
    };
    for (const auto& [utf8, expected] : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_EQ(utf8ToCp1251(utf8), expected);
    }
    EXPECT_EQ(cp1251Encode(U'\u00E9'), '?');
    EXPECT_EQ(cp1251Encode(U'?'), '?');
}

}  // namespace
}  // namespace urna
