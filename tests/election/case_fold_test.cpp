#include "election/case_fold.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "election/codec.h"

namespace urna {
namespace {

// Checks the code page's case pairs against the C library's Unicode tables: a byte folds to the
// byte of its Unicode lower case when the code page has that letter, and to itself otherwise.
TEST(CaseFold, PairsAgreeWithUnicode) {
    const char* previous = std::setlocale(LC_CTYPE, "C.UTF-8");
    ASSERT_NE(previous, nullptr) << "the C.UTF-8 locale is missing";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const char32_t ch = cp1251Decode(static_cast<unsigned char>(b));
        const auto lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch)));
        const char lowerByte = cp1251Encode(lower);
        const bool pairInCodePage = lower != ch && (lowerByte != '?' || lower == U'?');
        const auto expected =
            pairInCodePage ? static_cast<unsigned char>(lowerByte) : static_cast<unsigned char>(b);
        EXPECT_EQ(cp1251Lower(static_cast<unsigned char>(b)), expected);

        std::string folded;
        foldCaseUtf8(cp1251ToUtf8(std::string(1, static_cast<char>(b))), folded);
        EXPECT_EQ(folded, cp1251ToUtf8(std::string(1, static_cast<char>(expected))));
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(CaseFold, OtherTextKeepsItsBytes) {
    const std::string cases[] = {"中文", "\xFF\xD0", "\xD0", "a\xD0z", "ÄÖ", "Ѝ", "Ӂ", "123 *?"};
    for (const std::string& text : cases) {
        std::string folded;
        foldCaseUtf8(text, folded);
        EXPECT_EQ(folded, text);
    }
    std::string folded;
    foldCaseUtf8("ПЁТР Ivanov \xD0", folded);
    EXPECT_EQ(folded, "пётр ivanov \xD0");
}

}  // namespace
}  // namespace urna
