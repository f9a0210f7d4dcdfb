/*
 * Converts between windows-1251 and UTF-8 by way of code points: one direction looks each byte up
 * and writes its UTF-8 form, the other decodes a sequence and searches for its byte. Neither
 * direction reports failure; a character without a byte becomes "?". The checks further down run
 * the same decoder, which answers U+FFFD for invalid input, to find what a conversion would lose
 * or whether bytes already form UTF-8.
 */
#include "base/codec.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace urna {
namespace {

// The characters of bytes 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order (U+0410 to U+044F), and
// the lower half is ASCII. 0x98, which the code page leaves undefined, keeps its own number.
constexpr char32_t kFirstLetter = 0x0410;
constexpr unsigned char kFirstLetterByte = 0xC0;
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The range of ch picks the sequence length, and each trailing byte carries six bits: U+0416
// becomes D0 96. Surrogates are not checked for here.
void appendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; returns U+FFFD for an invalid one.
char32_t nextUtf8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t ch = 0;
    // The smallest value that needs this many bytes; it exposes overlong forms, such as C0 AF,
    // which would otherwise decode to "/".
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, ch = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, ch = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, ch = lead & 0x07, minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so it starts the next character: D0 41 gives U+FFFD
        // and then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        ch = (ch << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0xFFFD;
    return ch;
}

}  // namespace

char32_t cp1251Decode(unsigned char byte) {
    if (byte < 0x80)
        return byte;
    // For example, 0xE6 is 0x26 past the first letter, giving U+0436.
    if (byte >= kFirstLetterByte)
        return kFirstLetter + (byte - kFirstLetterByte);
    return kUpperHalf[byte - 0x80];
}

char cp1251Encode(char32_t ch) {
    if (ch < 0x80)
        return static_cast<char>(ch);
    if (ch >= kFirstLetter && ch < kFirstLetter + 64)
        return static_cast<char>(kFirstLetterByte + (ch - kFirstLetter));
    // The position in the table is the byte's offset from 0x80, so this inverts cp1251Decode,
    // U+0098 included.
    for (size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

std::string cp1251ToUtf8(std::string_view text) {
    std::string out;
    // Two bytes per character is only an estimate: some, such as U+20AC, take three, and the
    // string then grows.
    out.reserve(text.size() * 2);
    for (const char c : text)
        appendUtf8(out, cp1251Decode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += cp1251Encode(nextUtf8(text, i));
    return out;
}

std::optional<std::string> missingFromCp1251(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const char32_t ch = nextUtf8(utf8, i);
        // A real "?" also encodes to "?", so it has to be told apart from the substitute. Invalid
        // UTF-8 arrives as U+FFFD and is reported as missing.
        if (ch == U'?' || cp1251Encode(ch) != '?')
            continue;
        // The number too: a character may be invisible, or look like one the code page has.
        char number[16];
        // The decoder returns nothing above U+10FFFF, so the longest text is eight characters and
        // its terminator.
        std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(ch));
        std::string shown;
        appendUtf8(shown, ch);
        return "знак «" + shown + "» (" + number + "), которого нет в кодировке windows-1251";
    }
    return std::nullopt;
}

bool readsLikeUtf8(std::string_view cp1251) {
    bool multiByte = false;
    for (size_t i = 0; i < cp1251.size();) {
        const size_t start = i;
        if (nextUtf8(cp1251, i) == 0xFFFD)
            return false;
        // Plain ASCII reads the same in both encodings and proves nothing, so at least one longer
        // sequence is required. D0 90 passes; CF F0 fails, as F0 cannot continue a sequence.
        multiByte |= i - start > 1;
    }
    return multiByte;
}

bool holdsByteOutsideCp1251Text(std::string_view cp1251) {
    return std::ranges::any_of(cp1251, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tabs and line breaks lie below 0x20 and count too.
        return byte == 0x98 || byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace urna
