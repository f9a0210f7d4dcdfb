/*
 * Converts text between windows-1251 and UTF-8, going through Unicode code points. iconv is used
 * only to fill a table of the 256 byte values on first use; after that, decoding is an array
 * lookup and encoding a hash lookup. The UTF-8 side is written and read by appendUtf8 and
 * nextUtf8. Neither direction reports an error: what can't be represented comes out as "?".
 */
#include "election/codec.h"

#include <iconv.h>

#include <array>
#include <unordered_map>

namespace urna {
namespace {

struct Table {
    std::array<char32_t, 256> decode{};
    std::unordered_map<char32_t, char> encode;

    Table() {
        // Naming the byte order keeps iconv from putting a byte-order mark before the character,
        // which would fill the four-byte buffer.
        iconv_t cd = iconv_open("UTF-32LE", "CP1251");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            char32_t ch = static_cast<char32_t>(b);  // undefined bytes keep their own code
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
                // Joins the bytes lowest first: 0xC0 (А) yields 10 04 00 00, so 0x10 | 0x04 << 8 =
                // 0x410. The top byte is widened first so that its shift is unsigned.
                ch =
                    out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
            }
            decode[b] = ch;
            // emplace keeps the first entry, so if two bytes decoded to one character, the lower
            // byte would encode it.
            encode.emplace(ch, static_cast<char>(b));
        }
        if (cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd);
    }
};

// Built once, on the first call; the language makes that initialisation thread-safe, and the table
// is read-only afterwards.
const Table& table() {
    static const Table t;
    return t;
}

// Picks the shortest form for the code point: Ж, 0x416, takes two bytes, 0xC0 | 0x10 = 0xD0 and
// 0x80 | 0x16 = 0x96.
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
    // Needs i < text.size(). At least one byte is consumed even when it is invalid, so a caller's
    // loop always moves on.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t ch = 0;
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
        // The byte that breaks a sequence is not consumed: E2 41 gives U+FFFD, and the next call
        // returns "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        ch = (ch << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. Surrogates and values
    // past U+10FFFF are refused too.
    if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return 0xFFFD;
    return ch;
}

}  // namespace

char32_t cp1251Decode(unsigned char byte) {
    return table().decode[byte];
}

char cp1251Encode(char32_t ch) {
    const auto& encode = table().encode;
    const auto it = encode.find(ch);
    // A "?" result is ambiguous, since a real "?" encodes to the same byte.
    return it == encode.end() ? '?' : it->second;
}

std::string cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text)
        appendUtf8(out, cp1251Decode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // No increment here, because nextUtf8 advances i.
    for (size_t i = 0; i < text.size();)
        out += cp1251Encode(nextUtf8(text, i));
    return out;
}

}  // namespace urna
