#include "base/case_fold.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "base/codec.h"

namespace urna {
namespace {

std::string folded(std::string_view text) {
    std::string out;
    foldCaseUtf8(text, out);
    return out;
}

// Names stored before letter case was folded in all of Unicode were folded by the code page's own
// case pairs: every letter of the code page still folds as it did then (checked against the C
// library's tables), so those names compare as they did. The micro sign alone folds anew.
TEST(CaseFold, TheCodePagesLettersFoldByItsOwnPairs) {
    const char* previous = std::setlocale(LC_CTYPE, "C.UTF-8");
    ASSERT_NE(previous, nullptr) << "the C.UTF-8 locale is missing";
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE("byte " + std::to_string(b));
        const std::string character = cp1251ToUtf8(std::string(1, static_cast<char>(b)));
        const char32_t ch = cp1251Decode(static_cast<unsigned char>(b));
        const auto lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch)));
        const char lowerByte = cp1251Encode(lower);
        const bool pairInCodePage = lower != ch && (lowerByte != '?' || lower == U'?');
        if (ch == U'µ')
            EXPECT_EQ(folded(character), "μ");
        else if (pairInCodePage)
            EXPECT_EQ(folded(character), cp1251ToUtf8(std::string(1, lowerByte)));
        else
            EXPECT_EQ(folded(character), character);
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(CaseFold, FoldsEveryAlphabetAndKeepsWhatHasNoCase) {
    const std::pair<std::string, std::string> cases[] = {
        {"ПЁТР Ivanov", "пётр ivanov"},
        {"ҰЛАН ҚАСЫМ", "ұлан қасым"},  // Kazakh letters windows-1251 lacks
        {"ҒӘҢӨҮҺҖ", "ғәңөүһҗ"},
        {"ÄÖÜ ŞĞ", "äöü şğ"},
        {"ΣΊΣΥΦΟΣ ς", "σίσυφοσ σ"},  // a final sigma is a sigma
        {"ẞ", "ß"},                  // one letter to one letter: not "ss"
        {"Straße", "straße"},
        {"K", "k"},  // the Kelvin sign, three bytes, folds to one
        {"王伟 李娜", "王伟 李娜"},
        {"123 *? /\\:", "123 *? /\\:"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(folded(text), expected) << text;
}

TEST(CaseFold, BytesThatAreNotUtf8AreCopied) {
    const std::string cases[] = {"\xFF", "\xD0", "a\xD0z", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90"};
    for (const std::string& text : cases)
        EXPECT_EQ(folded(text), text);
    EXPECT_EQ(folded("ПЁТР \xD0 Ұ\xFF"), "пётр \xD0 ұ\xFF");
}

}  // namespace
}  // namespace urna
