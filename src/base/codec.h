// windows-1251, the code page of every text the program stores. Widgets speak Unicode; this is
// the one converter between the two. Its table is built in, so that no conversion module of the
// system is needed (the tests check it against glibc's iconv).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace urna {

// The character of a byte. All 256 bytes map to distinct characters (0x98, which the code page
// leaves undefined, maps to U+0098), so decoding and encoding round-trip every byte.
char32_t cp1251Decode(unsigned char byte);
// The byte of a character, or '?' when windows-1251 cannot represent it.
char cp1251Encode(char32_t ch);

std::string cp1251ToUtf8(std::string_view text);
// Invalid UTF-8 sequences and characters outside windows-1251 become '?'.
std::string utf8ToCp1251(std::string_view text);

// What windows-1251 lacks of UTF-8 text, for a message: "знак «Ұ» (U+04B0), которого нет в
// кодировке windows-1251", naming the first such character (an invalid UTF-8 sequence counts as
// U+FFFD). Nothing when the code page holds the whole text.
std::optional<std::string> missingFromCp1251(std::string_view utf8);

// Stored windows-1251 text whose bytes are valid UTF-8 holding at least one non-ASCII character:
// a file saved in UTF-8 and read as windows-1251 ("Иван" shows as "Р˜РІР°РЅ"). Russian text in
// windows-1251 hardly ever forms such sequences: its letters are UTF-8 lead bytes followed by more
// letters.
bool readsLikeUtf8(std::string_view cp1251);

// A byte windows-1251 leaves undefined (0x98) or a control character: no name holds one.
bool holdsByteOutsideCp1251Text(std::string_view cp1251);

}  // namespace urna
