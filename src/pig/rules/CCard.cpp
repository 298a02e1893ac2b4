/*
 * Maps cards to the kinds, suits and point values the rules work with. The functions keep no state
 * and compare value and suit together, so the queen of hearts is not taken for the pig.
 */
#include "pig/rules/CCard.h"

namespace pig {

CardKind kindOf(const CCard& c)
{
    if (c == kPig)
        return CardKind::Pig;
    if (c == kSheep)
        return CardKind::Sheep;
    if (c == kTransformer)
        return CardKind::Transformer;
    if (c == kHeartAce)
        return CardKind::HeartAce;
    return CardKind::None;
}

CCard cardOfKind(CardKind kind)
{
    switch (kind) {
    case CardKind::Pig: return kPig;
    case CardKind::Sheep: return kSheep;
    case CardKind::Transformer: return kTransformer;
    case CardKind::HeartAce: return kHeartAce;
    default: return CCard();
    }
}

uint32_t suitOfKind(CardKind kind)
{
    // For None this gives hearts, the suit of the default card, so test the kind first.
    return cardOfKind(kind).suit;
}

bool isValidCard(const CCard& c)
{
    return c.value >= kTwo && c.value <= kAce && c.suit >= kSpades && c.suit <= kDiamonds;
}

bool isScoringCard(const CCard& c)
{
    CardKind k = kindOf(c);
    // The ace of hearts needs no test of its own, as isHeart() covers it.
    return isHeart(c) || k == CardKind::Pig || k == CardKind::Sheep || k == CardKind::Transformer;
}

int notLedIndex(uint32_t suit)
{
    switch (suit) {
    case kHearts: return 0;
    case kSpades: return 1;
    case kClubs: return 2;
    case kDiamonds: return 3;
    default: return -1;
    }
}

int32_t heartValue(const CCard& c)
{
    if (!isHeart(c))
        return 0;
    // Six cards at -10 plus 20, 30, 40 and 50 make a full suit worth -200.
    if (c.value >= 5 && c.value <= 10)
        return -10;
    switch (c.value) {
    case kJack: return -20;
    case kQueen: return -30;
    case kKing: return -40;
    case kAce: return -50;
    default: return 0;
    }
}

}
