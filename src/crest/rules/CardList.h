#pragma once
// Crest cards and card lists. Values 3 to 14 are three to ace, 15 the two,
// 16 the small joker, 17 the big joker; suits 1 to 4 are hearts, spades,
// clubs and diamonds. The red ace (ace of hearts) matters only for calls.
// Plays are ordered by value alone; suits never break ties.

#include "cardgame/cards/CardList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace crest {

using CCard = cardgame::BasicCard<3, 1>;
using cardgame::CardGroupEntry;

inline constexpr uint32_t kTwo = 15;
inline constexpr uint32_t kSmallJoker = 16;
inline constexpr uint32_t kBigJoker = 17;
inline constexpr CCard kCrestAce{14, 1};
// One of another seat's cards that the player may not see (the server sends
// it in place of the real card).
inline constexpr CCard kHiddenCard{0, 1};

// Play kinds; a list that is no play has kind None.
enum class PlayKind : uint32_t { None = 0, Single = 1, Pair = 2, Triple = 3, Four = 4 };

class CardList : public cardgame::BasicCardList<CCard, 30> {
public:
    // Drops empty cards, then orders by value ascending (stable).
    void sortByValue();
    // Appends this list to dest, drops dest's empty cards and orders dest by
    // value descending (stable): the order the own hand is shown in.
    void copySortedTo(CardList& dest) const;

    // Size of the first run of that value in list order; on a sorted list,
    // the number of cards of that value.
    uint32_t countOfValue(uint32_t value) const;
    bool firstHigher(uint32_t value) const;
    bool isSingle() const;
    PlayKind playKind() const;
    bool isPlay() const { return playKind() != PlayKind::None; }
    // Same count, same kind, higher first card. The caller tests isPlay first.
    bool outranks(const CardList& other) const;
    bool doesNotOutrank(const CardList& other) const { return !outranks(other); }

    bool holdsCrestAce() const { return find(kCrestAce.value, kCrestAce.suit) >= 0; }
    // Scans every slot, not only the counted ones.
    bool hasBigJoker() const;
    // Big jokers + small jokers + twos / 2.
    uint32_t callStrength() const;
    // The big joker alone; both jokers; both jokers and two twos.
    bool isCastOffSet() const;

    // Hint search: appends to dest the lowest play of this hand that beats
    // other (the lowest card when other is empty). Sorts this hand ascending.
    void findBeatingPlay(const CardList& other, CardList& dest);
    void findBeatingSingle(const CardList& other, CardList& dest) const;
    void findBeatingPair(const CardList& other, CardList& dest) const;
    void findBeatingTriple(const CardList& other, CardList& dest) const;
    void findBeatingFour(const CardList& other, CardList& dest) const;

    // Same cards in the same order.
    friend bool operator==(const CardList& a, const CardList& b)
    {
        return a.count() == b.count() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // Appends n cards of the value, starting at its first card in list order.
    void appendRun(uint32_t value, uint32_t n, CardList& dest) const;
};

}
