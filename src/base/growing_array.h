// An array of plain values that grows and shrinks through realloc. The C library moves a large
// block by remapping its pages instead of copying them, so that neither growing a table of a
// million names nor trimming it at the end holds the old and the new copy at once, as a vector's
// reallocation and shrink_to_fit do.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace urna {

template <class T>
class GrowingArray {
    static_assert(std::is_trivially_copyable_v<T>, "realloc moves the values as bytes");

public:
    GrowingArray() = default;
    ~GrowingArray() { std::free(m_data); }
    GrowingArray(GrowingArray&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    GrowingArray& operator=(GrowingArray&& other) noexcept {
        if (this != &other) {
            std::free(m_data);
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
        }
        return *this;
    }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }

    void push_back(const T& value) { append(&value, 1); }

    void append(const T* values, size_t count) {
        if (m_size + count > m_capacity)
            reallocate(std::max(m_size + count, m_capacity < 16 ? 16 : m_capacity * 2));
        if (count != 0)
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }

    void shrink_to_fit() {
        if (m_size == 0) {
            std::free(std::exchange(m_data, nullptr));
            m_capacity = 0;
        } else if (m_size < m_capacity) {
            reallocate(m_size);
        }
    }

private:
    void reallocate(size_t capacity) {
        void* moved = std::realloc(m_data, capacity * sizeof(T));
        if (moved == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<T*>(moved);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

}  // namespace urna
