// Letter case as the voters folder ignores it: the letters that windows-1251 has in both cases
// (Latin A-Z and the Cyrillic letters of the code page, Ё and ё among them).
#pragma once

#include <string>
#include <string_view>

namespace urna {

// The lower-case byte of a windows-1251 byte; bytes without a case pair stay as they are.
unsigned char cp1251Lower(unsigned char byte);

// Folds UTF-8 text to lower case by the code page's pairs into out (replacing its content). Other
// characters and invalid bytes are copied unchanged. A letter and its other case have the same
// UTF-8 length, so the result is as long as the input.
void foldCaseUtf8(std::string_view utf8, std::string& out);

}  // namespace urna
