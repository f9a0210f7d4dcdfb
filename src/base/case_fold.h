// Letter case as voter names ignore it: Unicode's simple case folding, which takes every letter to
// one letter (so "ß" and "ss" stay two names). For the letters of windows-1251 it is the code
// page's own upper and lower case pairs, with one addition: the micro sign "µ" folds to the Greek
// "μ".
#pragma once

#include <string>
#include <string_view>

namespace urna {

// Folds UTF-8 text into out (replacing its content). Characters without a case and bytes that are
// not UTF-8 are copied unchanged.
void foldCaseUtf8(std::string_view utf8, std::string& out);

}  // namespace urna
