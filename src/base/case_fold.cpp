/*
 * Walks UTF-8 text a character at a time with ICU's macros, appending the source bytes where
 * folding changes nothing and the re-encoded folded character elsewhere.
 */
#include "base/case_fold.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace urna {

// utf8 must not view out's own buffer, since out is cleared before the first read.
void foldCaseUtf8(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        // One character is at most four bytes: the index stays small whatever the text's length.
        const auto* at = reinterpret_cast<const uint8_t*>(utf8.data() + i);
        const auto available = static_cast<int32_t>(std::min<size_t>(utf8.size() - i, 4));
        int32_t length = 0;
        UChar32 ch = 0;
        U8_NEXT(at, length, available, ch);
        // An ill-formed sequence gives a negative ch, which skips folding and so takes the copying
        // branch below.
        const UChar32 folded = ch < 0 ? ch : u_foldCase(ch, U_FOLD_CASE_DEFAULT);
        if (folded == ch) {
            out.append(utf8.substr(i, static_cast<size_t>(length)));
        } else {
            uint8_t bytes[U8_MAX_LENGTH];
            int32_t written = 0;
            U8_APPEND_UNSAFE(bytes, written, folded);
            out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(written));
        }
        i += static_cast<size_t>(length);
    }
}

}  // namespace urna
