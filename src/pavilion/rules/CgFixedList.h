#pragma once
// A small list with its capacity fixed at compile time. The hand search copies
// its lists at every level, so they live inline instead of on the heap.

#include <array>
#include <cstddef>
#include <cstdint>

namespace pavilion {

template <class T, size_t N>
class CgFixedList {
public:
    static constexpr size_t kCapacity = N;

    CgFixedList() = default;
    // The first n of the given items (all of them when n is past the capacity).
    CgFixedList(const std::array<T, N>& items, size_t n) : m_items(items), m_size(uint8_t(n < N ? n : N)) {}

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    bool full() const { return m_size == N; }
    const T& operator[](size_t i) const { return m_items[i]; }
    T& operator[](size_t i) { return m_items[i]; }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_size; }
    const T& front() const { return m_items[0]; }

    // False (and nothing stored) when the list is full or pos is past the end.
    bool insert(size_t pos, const T& value)
    {
        if (m_size == N || pos > m_size)
            return false;
        for (size_t i = m_size; i > pos; --i)
            m_items[i] = m_items[i - 1];
        m_items[pos] = value;
        ++m_size;
        return true;
    }
    bool pushBack(const T& value) { return insert(m_size, value); }
    void erase(size_t pos)
    {
        if (pos >= m_size)
            return;
        for (size_t i = pos + 1; i < m_size; ++i)
            m_items[i - 1] = m_items[i];
        --m_size;
    }
    void clear() { m_size = 0; }
    // Keeps the first n items (all when n is not smaller than the size).
    void truncate(size_t n)
    {
        if (n < m_size)
            m_size = uint8_t(n);
    }

private:
    std::array<T, N> m_items{};
    uint8_t m_size = 0;
};

}
