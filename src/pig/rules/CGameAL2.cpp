/*
 * Applies the two-deck rules to the state and bookkeeping inherited from CGameAL. checkPlay judges
 * a play: it sorts a copy of the cards, asks breaksShowRule about held-back scoring cards and
 * leaves following to the hand's canFollowTwoDeck. suggestCard builds candidates and tries them
 * against checkPlay. Both depend on leader, lead and trick, so these must be up to date before
 * either is called.
 */
#include "pig/rules/CGameAL2.h"

#include "cardgame/cards/Shuffle.h"

#include <cmath>

namespace pig {

CGameAL2::CGameAL2()
{
    deck2.fill(CCard());
}

void CGameAL2::buildDeck()
{
    size_t i = 0;
    for (int copy = 0; copy < 2; ++copy)
        for (uint32_t suit = kSpades; suit <= kDiamonds; ++suit)
            for (uint32_t value = kTwo; value <= kAce; ++value)
                deck2[i++] = CCard(value, suit);
}

void CGameAL2::deal(std::mt19937& rng)
{
    buildDeck();
    cardgame::shuffleDeck(deck2, rng);
    distribute(deck2.data(), deck2.size());
    sortHands();
}

bool CGameAL2::breaksShowRule(uint32_t user, const CardList& cards) const
{
    const CardList* h = handOf(user);
    if (!h || cards.empty())
        return false;
    const CCard c = cards[0];
    if (kindOf(c) == CardKind::None || !suitNotLedFor(c.suit))
        return false;
    uint32_t copies = h->countCard(c);
    uint32_t ofSuit = h->countSuit(c.suit);
    // With two copies and one other card of the suit, ofSuit is 3: the two copies may go as a
    // pair, while one copy alone is held back because 3 - 2 = 1.
    if (cards.count() == 2)
        return (copies == 1 && ofSuit > 2) || (copies >= 2 && ofSuit > 3);
    // A second copy of the same card is no other card to play instead: with
    // nothing else of the suit the holder must be able to play it.
    return ofSuit - copies >= 1;
}

bool CGameAL2::checkPlay(uint32_t user, const CardList& cards) const
{
    const CardList* h = handOf(user);
    if (!h)
        return false;
    // breaksShowRule needs sorted cards; the caller's list keeps its order.
    CardList play = cards;
    play.sortBySuit();
    uint32_t n = play.count();
    if (n == 0 || n > 2 || !h->containsAll(play))
        return false;

    if (user == leader) {
        if (n == 2 && !(play[0] == play[1]))
            return false;
        // One two of clubs or both will do, and the held-back rule is not asked.
        if (isFirstTrickOfSeating())
            return play[0] == kClubTwo;
        return !breaksShowRule(user, play);
    }
    if (trick.empty() || lead.empty())
        return false; // the leader has not played yet
    if (n != lead.count() || breaksShowRule(user, play))
        return false;
    return h->canFollowTwoDeck(lead, play);
}

uint32_t CGameAL2::trickWinner() const
{
    int ls = seatOf(leader);
    int i = trick.twoDeckWinnerIndex();
    if (leader == 0 || ls < 0 || i < 0)
        return 0;
    // Plays lie in seat order from the leader, so leader seat 3 and index 2 give (3 + 2) % 4 =
    // seat 1.
    return seats[(ls + i) % kSeats].userId;
}

int64_t CGameAL2::relativeScore(int seat) const
{
    // The last seat balances the others, so truncation cannot spoil the zero sum: piles of -100,
    // 0, 0, 0 give -100, 33, 33 and then 34.
    if (seat == kSeats - 1)
        return -(relativeScore(2) + relativeScore(1) + relativeScore(0));
    if (seat < 0 || seat >= kSeats)
        return 0;
    int64_t others = 0;
    for (int i = 0; i < kSeats; ++i)
        if (i != seat)
            others += seats[i].won.twoDeckScore();
    double r = static_cast<double>(seats[seat].won.twoDeckScore()) - static_cast<double>(others) / 3.0;
    return static_cast<int32_t>(std::trunc(r));
}

void CGameAL2::suggestCard(uint32_t user, CardList& out) const
{
    out.clear();
    const CardList* h = handOf(user);
    if (!h)
        return;
    CardList hand = *h;
    hand.sortBySuit();

    auto firstSingle = [&] {
        for (const CCard& c : hand) {
            CardList one {c};
            if (checkPlay(user, one)) {
                out = one;
                return;
            }
        }
    };
    // Sorting makes identical cards neighbours, so no pair is missed, but unlike cards are tried
    // only when adjacent.
    auto firstAdjacent = [&](bool identicalOnly) {
        for (uint32_t i = 0; i + 1 < hand.count(); ++i) {
            if (identicalOnly && !(hand[i] == hand[i + 1]))
                continue;
            CardList two {hand[i], hand[i + 1]};
            if (checkPlay(user, two)) {
                out = two;
                return true;
            }
        }
        return false;
    };

    if (user == leader) {
        if (isFirstTrickOfSeating())
            out.add(kClubTwo);
        else if (!firstAdjacent(true))
            firstSingle();
    } else if (!trick.empty() && lead.count() == 1) {
        firstSingle();
    } else if (!trick.empty() && lead.count() == 2) {
        firstAdjacent(false);
    }
    // Covers a two of clubs not in hand and legal plays of two cards that are not neighbours.
    if (out.empty() || !checkPlay(user, out))
        findAnyLegalPlay(user, out);
}

}
