#include "election/case_fold.h"

#include <array>

#include "election/codec.h"

namespace urna {
namespace {

// The code page's upper-case letters outside the regular runs A-Z and А-Я, with their lower case.
constexpr std::array<std::array<unsigned char, 2>, 15> kIrregularPairs{{
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8D, 0x9D},  // Ќ ќ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8F, 0x9F},  // Џ џ
    {0xA1, 0xA2},  // Ў ў
    {0xA3, 0xBC},  // Ј ј
    {0xA5, 0xB4},  // Ґ ґ
    {0xA8, 0xB8},  // Ё ё
    {0xAA, 0xBA},  // Є є
    {0xAF, 0xBF},  // Ї ї
    {0xB2, 0xB3},  // І і
    {0xBD, 0xBE},  // Ѕ ѕ
}};

constexpr char32_t kCyrillicFirst = 0x400;
constexpr char32_t kCyrillicLast = 0x4FF;

struct FoldTables {
    std::array<unsigned char, 256> byteLower{};
    // Lower case of U+0400..U+04FF, the block every Cyrillic letter of the code page lies in.
    std::array<char32_t, kCyrillicLast - kCyrillicFirst + 1> cyrillicLower{};

    FoldTables() {
        for (int b = 0; b < 256; ++b)
            byteLower[b] = static_cast<unsigned char>(b);
        for (int b = 'A'; b <= 'Z'; ++b)
            byteLower[b] = static_cast<unsigned char>(b + 0x20);
        for (int b = 0xC0; b <= 0xDF; ++b)
            byteLower[b] = static_cast<unsigned char>(b + 0x20);
        for (const auto& [upper, lower] : kIrregularPairs)
            byteLower[upper] = lower;

        for (char32_t ch = kCyrillicFirst; ch <= kCyrillicLast; ++ch)
            cyrillicLower[ch - kCyrillicFirst] = ch;
        for (int b = 0x80; b < 256; ++b) {
            const char32_t ch = cp1251Decode(static_cast<unsigned char>(b));
            if (ch >= kCyrillicFirst && ch <= kCyrillicLast)
                cyrillicLower[ch - kCyrillicFirst] = cp1251Decode(byteLower[b]);
        }
    }
};

const FoldTables& tables() {
    static const FoldTables t;
    return t;
}

}  // namespace

unsigned char cp1251Lower(unsigned char byte) {
    return tables().byteLower[byte];
}

void foldCaseUtf8(std::string_view utf8, std::string& out) {
    const FoldTables& t = tables();
    out.assign(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto lead = static_cast<unsigned char>(out[i]);
        if (lead < 0x80) {
            out[i] = static_cast<char>(t.byteLower[lead]);
            continue;
        }
        // U+0400..U+04FF are the two-byte sequences with lead bytes D0 to D3.
        if (lead < 0xD0 || lead > 0xD3 || i + 1 >= out.size())
            continue;
        const auto next = static_cast<unsigned char>(out[i + 1]);
        if ((next & 0xC0) != 0x80)
            continue;
        const char32_t ch = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
        const char32_t lower = t.cyrillicLower[ch - kCyrillicFirst];
        out[i] = static_cast<char>(0xC0 | (lower >> 6));
        out[i + 1] = static_cast<char>(0x80 | (lower & 0x3F));
        ++i;
    }
}

}  // namespace urna
