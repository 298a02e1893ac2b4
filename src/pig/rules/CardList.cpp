/*
 * Answers rule questions about a list of cards, which may be a hand, a trick or a won pile
 * depending on the method. The filters return new lists in the same order, while the sorts
 * rearrange the list itself. In a trick the order carries meaning: the first card sets the led
 * suit and positions stand for players, so a trick must not be sorted before its winner is asked
 * for.
 */
#include "pig/rules/CardList.h"

#include <algorithm>

namespace pig {

CardList::CardList(std::initializer_list<CCard> cards)
{
    for (const CCard& c : cards)
        add(c);
}

uint32_t CardList::countSuit(uint32_t suit) const
{
    return static_cast<uint32_t>(std::count_if(begin(), end(), [&](const CCard& c) { return c.suit == suit; }));
}

uint32_t CardList::countCard(const CCard& card) const
{
    return static_cast<uint32_t>(std::count(begin(), end(), card));
}

CardList CardList::cardsOfSuit(uint32_t suit) const
{
    CardList out;
    for (const CCard& c : *this)
        if (c.suit == suit)
            out.add(c);
    return out;
}

CardList CardList::scoringCards() const
{
    CardList out;
    for (const CCard& c : *this)
        if (isScoringCard(c))
            out.add(c);
    return out;
}

CardList CardList::nonScoringCards() const
{
    CardList out;
    for (const CCard& c : *this)
        if (!isScoringCard(c))
            out.add(c);
    return out;
}

bool CardList::followsSuit(const CCard& led, const CCard& played) const
{
    return played.suit == led.suit || countSuit(led.suit) == 0;
}

int CardList::indexOfHighestLed() const
{
    if (empty())
        return -1;
    uint32_t suit = (*this)[0].suit;
    int best = 0;
    for (uint32_t i = 1; i < count(); ++i) {
        const CCard& c = (*this)[i];
        if (c.suit == suit && c.value > (*this)[best].value)
            best = static_cast<int>(i);
    }
    return best;
}

void CardList::sortBySuit()
{
    compactAndSort([](const CCard& a, const CCard& b) {
        return a.suit != b.suit ? a.suit < b.suit : a.value < b.value;
    });
}

void CardList::sortBySuitValueDesc()
{
    compactAndSort([](const CCard& a, const CCard& b) {
        return a.suit != b.suit ? a.suit < b.suit : a.value > b.value;
    });
}

void CardList::sortByValue()
{
    compactAndSort([](const CCard& a, const CCard& b) { return a.value < b.value; });
}

void CardList::sortForDisplay()
{
    compactAndSort(displayOrderBefore);
}

bool CardList::displayOrderBefore(const CCard& a, const CCard& b)
{
    // Red and black alternate: hearts, spades, diamonds, clubs.
    auto rank = [](uint32_t suit) {
        switch (suit) {
        case kHearts: return 0;
        case kSpades: return 1;
        case kDiamonds: return 2;
        case kClubs: return 3;
        default: return 4;
        }
    };
    // Suits outside the four share rank 4 and fall back to their number, so two different suits
    // never compare as equal.
    if (a.suit != b.suit)
        return rank(a.suit) != rank(b.suit) ? rank(a.suit) < rank(b.suit) : a.suit < b.suit;
    return a.value > b.value;
}

int64_t CardList::seatScore(const std::array<uint8_t, 4>& kindShown) const
{
    auto shown = [&](CardKind k) { return kindShown[static_cast<uint32_t>(k) - 1] != 0; };

    int64_t hearts = 0;
    uint32_t heartCount = 0;
    for (const CCard& c : *this) {
        if (isHeart(c)) {
            hearts += heartValue(c);
            ++heartCount;
        }
    }
    if (heartCount == 13)
        hearts = -hearts;
    // Doubles the whole heart sum, whether or not this pile holds the ace.
    if (shown(CardKind::HeartAce))
        hearts *= 2;

    int64_t pig = contains(kPig) ? -100 : 0;
    if (shown(CardKind::Pig))
        pig *= 2;
    int64_t sheep = contains(kSheep) ? 100 : 0;
    if (shown(CardKind::Sheep))
        sheep *= 2;

    if (!contains(kTransformer))
        return static_cast<int32_t>(pig + sheep + hearts);
    // With all hearts, the pig and the sheep the pig counts for the pile.
    if (hearts > 0 && pig != 0 && sheep != 0)
        pig = -pig;
    // The transformer is then the only scoring card; doubling a sum of 0 would give nothing, so it
    // has a fixed score.
    if (scoringCards().count() == 1)
        return shown(CardKind::Transformer) ? 100 : 50;
    // Shown kinds are already doubled here, so the factors build up: a shown sheep with a shown
    // transformer goes from 200 to 400 to 800.
    int64_t total = 2 * (sheep + pig + hearts);
    if (shown(CardKind::Transformer))
        total *= 2;
    return static_cast<int32_t>(total);
}

int64_t CardList::twoDeckScore() const
{
    int64_t hearts = 0;
    uint32_t heartCount = 0;
    for (const CCard& c : *this) {
        if (isHeart(c)) {
            hearts += heartValue(c);
            ++heartCount;
        }
    }
    if (heartCount == 26)
        hearts = -hearts;
    int64_t pigs = countCard(kPig), sheep = countCard(kSheep), transformers = countCard(kTransformer);
    int64_t pig = -100 * pigs;
    int64_t sheepPart = 100 * sheep;

    if (transformers == 0)
        return static_cast<int32_t>(4 * pig + 4 * sheepPart + 4 * hearts);
    bool everything = pigs == 2 && sheep == 2 && transformers == 2;
    // The pigs change sign only with both pigs, both sheep, both transformers and a positive heart
    // sum: pig is then -200 and counts as +800.
    int64_t pigPart = (4 * hearts > 0 && everything) ? -4 * pig : 4 * pig;
    int64_t total = 4 * hearts + pigPart + 4 * sheepPart;
    // Also reached when cards cancel out: a pig and a sheep give -400 + 400 = 0, so one
    // transformer scores 200. seatScore counts scoring cards instead and, with nothing shown,
    // gives 0 for that pile.
    if (total == 0)
        return static_cast<int32_t>(200 * transformers);
    // A sheep and one transformer make total 400 and the score 8 * 1 * 400 = 3200; a second
    // transformer makes it 6400.
    return static_cast<int32_t>(8 * transformers * total);
}

bool CardList::canFollowTwoDeck(const CardList& lead, const CardList& play) const
{
    if (lead.count() != play.count())
        return false;
    if (play.count() == 1)
        return followsSuit(lead[0], play[0]);
    if (play.count() != 2)
        return false;

    uint32_t led = lead[0].suit;
    // The play must still be in the hand, because held counts its cards too and the tests below
    // rely on that.
    uint32_t held = countSuit(led);
    if (play[0] == play[1])
        return play[0].suit == led || held == 0;
    // A player holding a plain pair of the led suit must answer with a pair.
    for (const CCard& c : *this)
        if (c.suit == led && kindOf(c) == CardKind::None && countCard(c) >= 2)
            return false;
    uint32_t m = (play[0].suit == led ? 1 : 0) + (play[1].suit == led ? 1 : 0);
    if (m == 2)
        return true;
    // A single card of the led suit must be played, with any other card beside it. With held at 2
    // or more, both played cards must be of that suit.
    if (m == 1)
        return held <= 1;
    return held == 0;
}

int CardList::twoDeckWinnerIndex() const
{
    // With one card from each player, the card's index is already the play's index.
    if (count() <= 4)
        return indexOfHighestLed();

    uint32_t led = (*this)[0].suit;
    uint32_t plays = std::min<uint32_t>(count() / 2, 4);
    auto first = [&](uint32_t k) { return (*this)[2 * k]; };
    auto second = [&](uint32_t k) { return (*this)[2 * k + 1]; };
    auto isPair = [&](uint32_t k) { return first(k) == second(k); };
    auto high = [&](uint32_t k) { return std::max(first(k).value, second(k).value); };
    auto low = [&](uint32_t k) { return std::min(first(k).value, second(k).value); };

    // Ties leave best unchanged, so the earlier play wins. Outside diamonds a king with a three
    // beats a led pair of nines, since the higher cards are compared first.
    uint32_t best = 0;
    for (uint32_t k = 1; k < plays; ++k) {
        if (first(k).suit != led || second(k).suit != led)
            continue;
        if (led == kDiamonds) {
            // In diamonds only a higher identical pair takes the trick.
            if (isPair(k) && first(k).value > first(best).value)
                best = k;
            continue;
        }
        // Elsewhere plays compare by their higher card, then their lower card;
        // this orders pairs by value and a pair against a mixed play alike.
        if (high(k) > high(best) || (high(k) == high(best) && low(k) > low(best)))
            best = k;
    }
    return static_cast<int>(best);
}

}
