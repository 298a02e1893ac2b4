/*
 * Keeps the table of a sevens hand and applies its rules. A deal fills the hands and picks who
 * starts; each move then takes cards from a hand, adds to a row or a face-down pile, and passes
 * the turn to the next seat. The validate methods only answer whether a move is allowed and change
 * nothing, while the apply methods do not check the rules themselves. The count of laid cards
 * decides whether the opening rule is still in force.
 */
#include "ladder/rules/LadderGameState.h"

#include "cardgame/cards/Shuffle.h"

namespace ladder {

LadderGameState::LadderGameState()
{
    deck.fill(CCard());
}

void LadderGameState::reset()
{
    // The reserved word and the deck keep their values, but the players lose their user ids.
    phase = kIdle;
    toPlay = 0;
    laidCount = 0;
    for (CardList& row : rows)
        row.clear();
    for (CLadderPlayer& p : players)
        p.reset();
}

void LadderGameState::setSeats(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
{
    const uint32_t ids[kSeats] = {u0, u1, u2, u3};
    for (int i = 0; i < kSeats; ++i) {
        players[i].reset();
        players[i].userId = ids[i];
    }
}

int LadderGameState::findSeat(uint32_t user) const
{
    // Unset seats have id 0, so looking up user 0 can find one of them.
    for (int i = 0; i < kSeats; ++i)
        if (players[i].userId == user)
            return i;
    return -1;
}

uint32_t LadderGameState::nextSeat(uint32_t user) const
{
    int i = findSeat(user);
    // Seat 3 wraps round to seat 0, since (3 + 1) % 4 is 0.
    return i < 0 ? players[0].userId : players[(i + 1) % kSeats].userId;
}

bool LadderGameState::isPlayable(const CCard& c) const
{
    // Refuses the hidden card, and also the empty card, which would otherwise equal the neighbour
    // given by an empty row.
    if (c.suit == 0 || c.value == 0)
        return false;
    if (laidCount == 0)
        return c == kSevenOfSpades;
    // After the opening, a seven needs no neighbour because it starts its suit's row.
    if (c.value == kSeven)
        return true;
    // With hearts laid from 6 to 8, only the 5 and 9 of hearts fit that row.
    for (const CardList& row : rows)
        if (c == row.belowLowest() || c == row.aboveHighest())
            return true;
    return false;
}

bool LadderGameState::isPlayable(uint32_t, const CardList& cards) const
{
    return !cards.empty() && isPlayable(cards[0]);
}

bool LadderGameState::applyPlay(uint32_t user, const CardList& cards)
{
    int i = findSeat(user);
    // True here means nothing was changed, so the result alone does not prove that a card was
    // laid.
    if (i < 0 || cards.empty())
        return true;
    CLadderPlayer& p = players[i];
    const CCard c = cards[0];
    p.lastAction = CLadderPlayer::kPlayed;
    // Another seat's hand is hidden cards here: one of them goes instead.
    if (!p.hand.remove(c))
        p.hand.remove(kHiddenCard);
    if (c.suit >= kSpades && c.suit <= kDiamonds) {
        // Suits count from 1 and rows from 0: clubs, suit 3, go to rows[2].
        rows[c.suit - 1].add(c);
        rows[c.suit - 1].sortBySuit();
    }
    ++laidCount;
    // A player with any card face down stays at kPlaying even when the hand runs out.
    if (p.hand.empty() && p.faceDown.empty())
        p.finishStatus = c.value == kSeven ? CLadderPlayer::kFinishedOnSeven : CLadderPlayer::kFinished;
    toPlay = nextSeat(user);
    return p.hand.empty();
}

void LadderGameState::applyFaceDown(uint32_t user, const CardList& cards)
{
    int i = findSeat(user);
    if (i < 0)
        return;
    CLadderPlayer& p = players[i];
    p.hand.removeAll(cards);
    if (!cards.empty())
        p.faceDown.add(cards[0]);
    p.lastAction = CLadderPlayer::kFaceDown;
    p.finishStatus = CLadderPlayer::kPlaying;
    toPlay = nextSeat(user);
}

void LadderGameState::findPlayableCard(uint32_t user, CardList& out) const
{
    out.clear();
    int i = findSeat(user);
    if (i < 0)
        return;
    for (const CCard& c : players[i].hand)
        if (isPlayable(c))
            out.add(c);
}

bool LadderGameState::isHandOver() const
{
    bool allEmpty = true, allFaceDown = true;
    for (const CLadderPlayer& p : players) {
        allEmpty = allEmpty && p.hand.empty();
        // A fresh player's last action is kPlayed, so this holds only once every seat's latest
        // move was face down.
        allFaceDown = allFaceDown && p.lastAction == CLadderPlayer::kFaceDown;
    }
    return allEmpty || allFaceDown;
}

void LadderGameState::finishHand()
{
    phase = kIdle;
    // The hands keep their cards, so a second call would add the same cards to the piles again.
    for (CLadderPlayer& p : players)
        for (const CCard& c : p.hand)
            p.faceDown.add(c);
}

void LadderGameState::sortHands()
{
    for (CLadderPlayer& p : players)
        p.hand.sortBySuit();
}

uint32_t LadderGameState::penalty(int seat) const
{
    return seat < 0 || seat >= kSeats ? 0 : players[seat].faceDown.valueSum();
}

void LadderGameState::deal(std::mt19937& rng)
{
    size_t n = 0;
    for (uint32_t suit = kSpades; suit <= kDiamonds; ++suit)
        for (uint32_t value = kAce; value <= kKing; ++value)
            deck[n++] = CCard(value, suit);
    cardgame::shuffleDeck(deck, rng);
    for (CardList& row : rows)
        row.clear();
    for (CLadderPlayer& p : players) {
        // Saved because reset clears it, and the seats must survive the deal.
        uint32_t id = p.userId;
        p.reset();
        p.userId = id;
    }
    for (size_t i = 0; i < deck.size(); ++i)
        players[i % kSeats].hand.add(deck[i]);
    sortHands();
    laidCount = 0;
    phase = kRunning;
    toPlay = players[0].userId;
    for (const CLadderPlayer& p : players)
        if (p.hand.contains(kSevenOfSpades))
            toPlay = p.userId;
}

LadderGameState::Refusal LadderGameState::validateTurn(uint32_t user, const CCard& c) const
{
    if (phase != kRunning)
        return Refusal::WrongPhase;
    int i = findSeat(user);
    // User 0 is refused explicitly because findSeat could match it to an unset seat.
    if (i < 0 || user == 0)
        return Refusal::NotSeated;
    if (toPlay != user)
        return Refusal::NotYourTurn;
    if (!players[i].hand.contains(c))
        return Refusal::NotInHand;
    return Refusal::None;
}

LadderGameState::Refusal LadderGameState::validatePlay(uint32_t user, const CCard& c) const
{
    Refusal r = validateTurn(user, c);
    if (r != Refusal::None)
        return r;
    return isPlayable(c) ? Refusal::None : Refusal::NotPlayable;
}

LadderGameState::Refusal LadderGameState::validateFaceDown(uint32_t user, const CCard& c) const
{
    Refusal r = validateTurn(user, c);
    if (r != Refusal::None)
        return r;
    CardList playable;
    // Any held card may go down once this list is empty. Before the first card is laid, the holder
    // of the seven of spades always has a playable card and so must lay it.
    findPlayableCard(user, playable);
    return playable.empty() ? Refusal::None : Refusal::HasPlayableCard;
}

}
