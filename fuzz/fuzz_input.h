// Cutting a fuzzer's input into the parts a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace urna::fuzz {

// Reads the input from the front. A part asked for beyond the end is cut to what is left, so
// every input, however short, is a valid one.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    // One byte, or 0 when none is left.
    uint8_t byte() {
        if (m_rest.empty())
            return 0;
        const auto value = static_cast<uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return value;
    }
    // Two bytes, low byte first.
    size_t length16() {
        const size_t low = byte();
        return low | static_cast<size_t>(byte()) << 8;
    }
    std::string_view bytes(size_t count) {
        const std::string_view part = m_rest.substr(0, count);
        m_rest.remove_prefix(part.size());
        return part;
    }
    std::string_view rest() {
        const std::string_view part = m_rest;
        m_rest = {};
        return part;
    }

private:
    std::string_view m_rest;
};

// A copy of some bytes in a heap block of exactly their size (no terminator, no spare capacity),
// so that AddressSanitizer reports a read one byte past the end of a string_view of it.
class ExactCopy {
public:
    explicit ExactCopy(std::string_view bytes)
        : m_size(bytes.size()), m_data(new char[bytes.size() == 0 ? 1 : bytes.size()]) {
        if (m_size > 0)
            std::memcpy(m_data.get(), bytes.data(), m_size);
    }
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_data;
};

}  // namespace urna::fuzz
