// Reporting a broken property: the inputs in readable form, then an abort, which libFuzzer
// records as a crash with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace urna::fuzz {

// The bytes in double quotes, with everything outside printable ASCII as \xHH.
inline std::string quoted(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text + "\"";
}

// A read's result: the value quoted, or that the key was missing.
inline std::string quotedRead(const std::optional<std::string>& value) {
    return value ? quoted(*value) : std::string("(missing)");
}

using Detail = std::pair<const char*, std::string>;

using Details = std::vector<Detail>;

[[noreturn]] inline void fail(const char* property, const Details& details) {
    std::fprintf(stderr, "\n== property broken: %s\n", property);
    for (const auto& [name, value] : details)
        std::fprintf(stderr, "   %s: %s\n", name, value.c_str());
    std::abort();
}

}  // namespace urna::fuzz
