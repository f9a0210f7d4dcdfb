// Arrays of text sent to the server as one parameter.
#pragma once

#include <string>
#include <vector>

namespace urna::server {

// A text[] literal whose every element is quoted, so no name can end an element or the array.
inline std::string textArrayLiteral(const std::vector<std::string>& elements) {
    std::string literal = "{";
    for (const std::string& element : elements) {
        if (literal.size() > 1)
            literal += ',';
        literal += '"';
        for (const char c : element) {
            if (c == '"' || c == '\\')
                literal += '\\';
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

}  // namespace urna::server
