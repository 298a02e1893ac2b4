#pragma once
// Cards and fixed-capacity card lists shared by the card games. Each game
// builds them with its own constants: the card a fresh card (and a read past
// the end of a list) shows, and the list's capacity. A card {0, 0} marks an
// empty slot. Games add their own operations in a class derived from
// BasicCardList in their own namespace (for example lord::CardList).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cardgame {

template <uint32_t DefaultValue, uint32_t DefaultSuit>
struct BasicCard {
    uint32_t value = DefaultValue;
    uint32_t suit = DefaultSuit;

    constexpr BasicCard() = default;
    constexpr BasicCard(uint32_t v, uint32_t s) : value(v), suit(s) {}

    static constexpr BasicCard empty() { return {0, 0}; }
    void set(uint32_t v, uint32_t s) { value = v, suit = s; }
    bool equals(uint32_t v, uint32_t s) const { return value == v && suit == s; }
    bool greaterThan(uint32_t v) const { return value > v; }
    bool isEmpty() const { return value == 0 && suit == 0; }
    friend constexpr bool operator==(const BasicCard&, const BasicCard&) = default;
};

struct CardGroupEntry {
    uint32_t value;
    uint32_t count;
    friend constexpr bool operator==(const CardGroupEntry&, const CardGroupEntry&) = default;
};

template <class Card, size_t Capacity>
class BasicCardList {
public:
    using CardType = Card;
    static constexpr size_t kCapacity = Capacity;

    BasicCardList() { m_cards.fill(Card::empty()); }

    // Count 0 and every slot empty.
    void clear()
    {
        m_cards.fill(Card::empty());
        m_count = 0;
    }
    // False (and nothing stored) when the list is full.
    bool add(uint32_t value, uint32_t suit)
    {
        if (m_count >= Capacity)
            return false;
        m_cards[m_count++] = Card(value, suit);
        return true;
    }
    bool add(const Card& c) { return add(c.value, c.suit); }
    uint32_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Past the count: the game's default card, not an empty slot.
    Card at(size_t i) const { return i < m_count ? m_cards[i] : Card(); }
    int find(uint32_t value, uint32_t suit) const
    {
        for (uint32_t i = 0; i < m_count; ++i)
            if (m_cards[i].equals(value, suit))
                return static_cast<int>(i);
        return -1;
    }
    bool contains(const Card& c) const { return find(c.value, c.suit) >= 0; }
    // Removes the first equal card; later cards move down. False when absent.
    bool remove(uint32_t value, uint32_t suit)
    {
        int i = find(value, suit);
        if (i < 0)
            return false;
        for (uint32_t j = static_cast<uint32_t>(i); j + 1 < m_count; ++j)
            m_cards[j] = m_cards[j + 1];
        m_cards[--m_count] = Card::empty();
        return true;
    }
    bool remove(const Card& c) { return remove(c.value, c.suit); }
    void assign(const BasicCardList& other)
    {
        clear();
        for (uint32_t i = 0; i < other.m_count; ++i)
            add(other.m_cards[i]);
    }
    // One copy of each card of other, in order.
    void removeAll(const BasicCardList& other)
    {
        for (uint32_t i = 0; i < other.m_count; ++i)
            remove(other.m_cards[i]);
    }
    // True when every card of other is here, counting duplicates.
    bool containsAll(const BasicCardList& other) const
    {
        BasicCardList rest = *this;
        for (uint32_t i = 0; i < other.m_count; ++i)
            if (!rest.remove(other.m_cards[i]))
                return false;
        return true;
    }
    // One entry per run of equal adjacent values, in list order.
    std::vector<CardGroupEntry> groupByValue() const
    {
        std::vector<CardGroupEntry> groups;
        for (uint32_t i = 0; i < m_count; ++i) {
            if (!groups.empty() && groups.back().value == m_cards[i].value)
                ++groups.back().count;
            else
                groups.push_back({m_cards[i].value, 1});
        }
        return groups;
    }

    // Drops the empty slots, then sorts what is left; equal cards keep their order.
    template <class Less>
    void compactAndSort(Less less)
    {
        Card* last = std::remove_if(begin(), end(), [](const Card& c) { return c.isEmpty(); });
        std::fill(last, end(), Card::empty());
        m_count = static_cast<uint32_t>(last - begin());
        std::stable_sort(begin(), end(), less);
    }

    Card& operator[](size_t i) { return m_cards[i]; }
    const Card& operator[](size_t i) const { return m_cards[i]; }
    const Card* begin() const { return m_cards.data(); }
    const Card* end() const { return m_cards.data() + m_count; }
    Card* begin() { return m_cards.data(); }
    Card* end() { return m_cards.data() + m_count; }

protected:
    // For game operations that rearrange slots (sorting, compaction).
    void setCount(uint32_t n) { m_count = n; }

private:
    std::array<Card, Capacity> m_cards;
    uint32_t m_count = 0;
};

}
