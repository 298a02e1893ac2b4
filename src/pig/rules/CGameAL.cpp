/*
 * Holds the state of one pig table and applies the one-deck rules to it. A game runs through
 * setSeats(), resetForDeal(), a deal, the shows, and then for every trick setLeader(), four plays
 * and endTrick(), with endGame() last. The validate functions only judge, the apply functions
 * judge and then change state, and recordShow() and play() change it without judging. Users are
 * named by id, with 0 for nobody, while the arrays are indexed by seat. suggestCard() proposes a
 * play and has checkPlay() confirm it.
 */
#include "pig/rules/CGameAL.h"

#include "cardgame/cards/Shuffle.h"

#include <algorithm>

namespace pig {

namespace {

const CardKind kKinds[] = {CardKind::Pig, CardKind::Sheep, CardKind::Transformer, CardKind::HeartAce};

// The order in which the lowest card is picked among equal values.
int pickRank(uint32_t suit)
{
    switch (suit) {
    case kClubs: return 0;
    case kDiamonds: return 1;
    case kSpades: return 2;
    case kHearts: return 3;
    default: return 4;
    }
}

}

CGameAL::CGameAL()
{
    deck.fill(CCard());
}

// --- Bookkeeping ----------------------------------------------------------

void CGameAL::resetForDeal()
{
    for (SeatHand& seat : seats)
        seat.clear();
    // lastPigHolder and gamesWithSameSeating are left out on purpose of this reset: they carry
    // over from game to game, and nextLeader() needs them.
    pigHolderAtDeal = clubTwoHolderAtDeal = leader = lastPlayer = toPlay = lastTrickWinner = tricksPlayed = 0;
    lead.clear();
    trick.clear();
    phase = kShowing;
    seatShown.fill(0);
    kindShown.fill(0);
    suitNotLed.fill(1);
}

void CGameAL::setSeats(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3)
{
    const uint32_t ids[kSeats] = {u0, u1, u2, u3};
    bool same = true;
    // The comparison has to come before the loop below, which clears the seats and writes the new
    // ids. One changed seat is enough to restart the count and forget the last pig holder.
    for (int s = 0; s < kSeats; ++s)
        same = same && seats[s].userId == ids[s];
    if (same) {
        ++gamesWithSameSeating;
    } else {
        gamesWithSameSeating = 0;
        lastPigHolder = 0;
    }
    for (int s = 0; s < kSeats; ++s) {
        seats[s].clear();
        seats[s].userId = ids[s];
    }
}

void CGameAL::sortHands()
{
    for (SeatHand& seat : seats)
        seat.hand.sortBySuit();
}

void CGameAL::buildDeck()
{
    size_t i = 0;
    for (uint32_t suit = kSpades; suit <= kDiamonds; ++suit)
        for (uint32_t value = kTwo; value <= kAce; ++value)
            deck[i++] = CCard(value, suit);
}

// Deals in turn, card i to seat i % 4, so 52 cards give 13 each. The seats need their user ids
// beforehand, because the holders are recorded by id. If a card occurs twice, the first copy
// decides the holder.
void CGameAL::distribute(const CCard* cards, size_t n)
{
    for (SeatHand& seat : seats)
        seat.hand.clear();
    bool pigFound = false, clubTwoFound = false;
    for (size_t i = 0; i < n; ++i) {
        SeatHand& seat = seats[i % kSeats];
        seat.addCard(cards[i]);
        if (!pigFound && cards[i] == kPig) {
            pigFound = true;
            pigHolderAtDeal = seat.userId;
        }
        if (!clubTwoFound && cards[i] == kClubTwo) {
            clubTwoFound = true;
            clubTwoHolderAtDeal = seat.userId;
        }
    }
}

void CGameAL::deal(std::mt19937& rng)
{
    buildDeck();
    cardgame::shuffleDeck(deck, rng);
    distribute(deck.data(), deck.size());
}

void CGameAL::dealFromDeck(const std::array<CCard, 52>& order)
{
    deck = order;
    distribute(deck.data(), deck.size());
}

// Compares ids only, so 0 matches a seat whose id is 0; the validate functions therefore test for
// user 0 separately.
int CGameAL::seatOf(uint32_t user) const
{
    for (int s = 0; s < kSeats; ++s)
        if (seats[s].userId == user)
            return s;
    return -1;
}

uint32_t CGameAL::nextUser(uint32_t user) const
{
    int s = seatOf(user);
    // Seat 3 is followed by seat 0; an unknown user also gets the user of seat 0.
    return s < 0 ? seats[0].userId : seats[(s + 1) % kSeats].userId;
}

void CGameAL::recordShow(uint32_t user, const CardList& cards)
{
    int s = seatOf(user);
    if (s < 0)
        return;
    // Set for an empty list too, so a pass counts as this seat's answer.
    seatShown[s] = 1;
    seats[s].shown.assign(cards);
    // Flags are only ever added here, so earlier shows by other seats stay. The index is the kind
    // minus one: the sheep, kind 2, sets kindShown[1].
    for (CardKind k : kKinds)
        if (cards.contains(cardOfKind(k)))
            kindShown[static_cast<uint32_t>(k) - 1] = 1;
}

void CGameAL::setLeader(uint32_t user)
{
    leader = toPlay = user;
    phase = kPlaying;
}

// Checks no rule except that the user is seated; applyPlay() does the judging. Cards are appended
// in playing order, and trickWinner() depends on that order to find the seat behind a card.
bool CGameAL::play(uint32_t user, const CardList& cards)
{
    int s = seatOf(user);
    if (s < 0)
        return false;
    if (user == leader)
        lead.assign(cards);
    for (const CCard& c : cards)
        trick.add(c);
    lastPlayer = user;
    toPlay = nextUser(user);
    return seats[s].removeCards(cards);
}

// Complete when four seats have each played as many cards as were led: 4 for a single card, 8 for
// a pair. Empty hands also end the trick.
bool CGameAL::isTrickComplete() const
{
    uint32_t n = lead.empty() ? 1 : lead.count();
    return trick.count() >= kSeats * n || isHandOver();
}

// The winner must be worked out before the trick is cleared and the leader set to 0, since
// trickWinner() reads both. With toPlay at 0, validatePlay() refuses everyone until setLeader() is
// called. lead keeps its old cards until the next leader plays, so an empty trick, not an empty
// lead, shows that nobody has led.
void CGameAL::endTrick()
{
    if (!lead.empty()) {
        int i = notLedIndex(lead[0].suit);
        if (i >= 0)
            suitNotLed[i] = 0;
    }
    uint32_t winner = trickWinner();
    lastTrickWinner = winner;
    int s = winner ? seatOf(winner) : -1;
    if (s >= 0)
        seats[s].addWonCards(trick);
    trick.clear();
    ++tricksPlayed;
    leader = lastPlayer = toPlay = 0;
}

void CGameAL::endGame()
{
    // Saved here because resetForDeal() sets pigHolderAtDeal to 0.
    lastPigHolder = pigHolderAtDeal;
    phase = kIdle;
}

// --- One-deck rules ---------------------------------------------------------

const CardList* CGameAL::handOf(uint32_t user) const
{
    int s = seatOf(user);
    return s < 0 ? nullptr : &seats[s].hand;
}

bool CGameAL::suitNotLedFor(uint32_t suit) const
{
    int i = notLedIndex(suit);
    return i >= 0 && suitNotLed[i] != 0;
}

bool CGameAL::checkPlay(uint32_t user, const CardList& cards) const
{
    const CardList* h = handOf(user);
    if (!h)
        return false;
    // Sorting drops the empty slots a selection may carry.
    CardList play = cards;
    play.sortBySuit();
    if (play.count() != 1)
        return false;
    const CCard c = play[0];
    if (!h->contains(c))
        return false;

    // A shown card may not go to the first trick of its suit while its holder
    // has another card of that suit.
    CardKind kind = kindOf(c);
    // If the queen of spades has been shown and spades have not been led yet, a holder of queen
    // and five may play the five but not the queen; with the queen as the only spade the count is
    // 1 and she is free.
    bool restricted = kind != CardKind::None && suitNotLedFor(c.suit)
        && kindShown[static_cast<uint32_t>(kind) - 1] && h->countSuit(c.suit) > 1;

    if (user == leader) {
        // The opening lead is fixed to the two of clubs, so the restriction on shown cards does
        // not come into it.
        if (isFirstTrickOfSeating())
            return c == kClubTwo;
        return !restricted;
    }
    if (trick.empty() || lead.empty())
        return false; // the leader has not played yet
    const CCard led = lead[0];
    if (restricted && led.suit == c.suit)
        return false;
    return h->followsSuit(led, c);
}

uint32_t CGameAL::trickWinner() const
{
    int ls = seatOf(leader);
    // The position in the trick is also the distance from the leader. If seat 2 led and the best
    // card is at index 3, the winner is seat (2 + 3) % 4 = 1. This holds for one card per player.
    int i = trick.indexOfHighestLed();
    if (leader == 0 || ls < 0 || i < 0)
        return 0;
    return seats[(ls + i) % kSeats].userId;
}

int64_t CGameAL::relativeScore(int seat) const
{
    if (seat < 0 || seat >= kSeats)
        return 0;
    int64_t others = 0;
    for (int i = 0; i < kSeats; ++i)
        if (i != seat)
            others += seats[i].won.seatScore(kindShown);
    // The division drops the fraction towards zero: a score of -50 against others totalling -100
    // gives -50 - (-33) = -17.
    return seats[seat].won.seatScore(kindShown) - others / 3;
}

void CGameAL::pickLowestCard(const CardList& list, CardList& out)
{
    if (list.empty())
        return;
    const CCard* best = list.begin();
    // Equal values go by pickRank(), so the five of clubs is taken before the five of spades. The
    // result is appended, and out must be empty if a single card is wanted.
    for (const CCard& c : list)
        if (c.value < best->value || (c.value == best->value && pickRank(c.suit) < pickRank(best->suit)))
            best = &c;
    out.add(*best);
}

// Gives up a heart first, then the transformer, the sheep and last the pig. An empty list leaves
// out unchanged.
void CGameAL::pickScoringCard(const CardList& list, CardList& out)
{
    if (list.count() == 1) {
        out.add(list[0]);
        return;
    }
    CardList hearts = list.cardsOfSuit(kHearts);
    if (!hearts.empty()) {
        hearts.sortByValue();
        out.add(hearts[0]);
        return;
    }
    for (CardKind k : {CardKind::Transformer, CardKind::Sheep, CardKind::Pig}) {
        if (list.contains(cardOfKind(k))) {
            out.add(cardOfKind(k));
            return;
        }
    }
}

void CGameAL::suggestCard(uint32_t user, CardList& out) const
{
    out.clear();
    const CardList* h = handOf(user);
    if (!h)
        return;

    // Used for leading and for having no card of the led suit; scoring cards are touched only when
    // nothing else is left.
    auto discard = [&] {
        CardList plain = h->nonScoringCards();
        if (!plain.empty())
            pickLowestCard(plain, out);
        else
            pickScoringCard(h->scoringCards(), out);
    };

    if (user == leader) {
        if (isFirstTrickOfSeating())
            out.add(kClubTwo);
        else
            discard();
    } else if (!trick.empty() && !lead.empty()) {
        const CCard led = lead[0];
        CardList f = h->cardsOfSuit(led.suit);
        if (f.count() == 1) {
            out.add(f[0]);
        } else if (f.count() >= 2) {
            CardList plain = f.nonScoringCards();
            // Hearts all score, so a heart lead is answered from the full suit. In another suit
            // the plain cards come first: holding the queen and four of spades, the choice is made
            // without the queen.
            CardList& from = (!isHeart(led) && !plain.empty()) ? plain : f;
            from.sortByValue();
            out.add(from[0]);
        } else {
            discard();
        }
    }
    // The picks above ignore the restriction on shown cards, and the two of clubs is proposed
    // without looking into the hand, so the result is tested and replaced if it fails.
    if (out.empty() || !checkPlay(user, out))
        findAnyLegalPlay(user, out);
}

// A leader tries single cards and then pairs; a follower tries only the size that was led. out
// stays empty when nothing passes, when the trick has not been opened, or when more than two cards
// were led.
void CGameAL::findAnyLegalPlay(uint32_t user, CardList& out) const
{
    out.clear();
    const CardList* h = handOf(user);
    if (!h)
        return;
    uint32_t sizes[2] = {1, 2};
    size_t nSizes = 2;
    if (user != leader) {
        if (trick.empty())
            return;
        sizes[0] = std::max<uint32_t>(lead.count(), 1);
        nSizes = 1;
    }
    for (size_t k = 0; k < nSizes; ++k) {
        for (uint32_t i = 0; i < h->count(); ++i) {
            if (sizes[k] == 1) {
                CardList one {(*h)[i]};
                if (checkPlay(user, one)) {
                    out = one;
                    return;
                }
                continue;
            }
            for (uint32_t j = i + 1; j < h->count() && sizes[k] == 2; ++j) {
                CardList two {(*h)[i], (*h)[j]};
                if (checkPlay(user, two)) {
                    out = two;
                    return;
                }
            }
        }
    }
}

// --- Server side ------------------------------------------------------------

CGameAL::Refusal CGameAL::validateShow(uint32_t user, const CardList& cards) const
{
    if (!hasShowPhase() || phase != kShowing)
        return Refusal::WrongPhase;
    int s = seatOf(user);
    if (s < 0 || user == 0)
        return Refusal::NotSeated;
    if (seatShown[s])
        return Refusal::AlreadyShown;
    for (uint32_t i = 0; i < cards.count(); ++i) {
        // An empty list skips this loop and passes, which is how a pass is accepted. A repeated
        // card is refused as not showable, before the hand is consulted.
        if (kindOf(cards[i]) == CardKind::None)
            return Refusal::NotShowable;
        for (uint32_t j = 0; j < i; ++j)
            if (cards[j] == cards[i])
                return Refusal::NotShowable;
    }
    if (!seats[s].hand.containsAll(cards))
        return Refusal::NotInHand;
    return Refusal::None;
}

CGameAL::Refusal CGameAL::applyShow(uint32_t user, const CardList& cards)
{
    Refusal r = validateShow(user, cards);
    if (r == Refusal::None)
        recordShow(user, cards);
    return r;
}

CGameAL::Refusal CGameAL::validatePlay(uint32_t user, const CardList& cards) const
{
    // The order of the tests decides which reason is reported: a player out of turn hears
    // NotYourTurn even if the card is not in the hand either.
    if (phase != kPlaying)
        return Refusal::WrongPhase;
    int s = seatOf(user);
    if (s < 0 || user == 0)
        return Refusal::NotSeated;
    if (toPlay != user)
        return Refusal::NotYourTurn;
    if (cards.empty())
        return Refusal::NoCards;
    if (!seats[s].hand.containsAll(cards))
        return Refusal::NotInHand;
    return checkPlay(user, cards) ? Refusal::None : Refusal::IllegalPlay;
}

// Does not close the trick. After a play the caller has to ask isTrickComplete() and call
// endTrick() itself.
CGameAL::Refusal CGameAL::applyPlay(uint32_t user, const CardList& cards)
{
    Refusal r = validatePlay(user, cards);
    if (r == Refusal::None)
        play(user, cards);
    return r;
}

bool CGameAL::allSeatsShown() const
{
    return std::all_of(seatShown.begin(), seatShown.end(), [](uint8_t f) { return f != 0; });
}

bool CGameAL::isHandOver() const
{
    // Also true before any card has been dealt, so it means something only after a deal.
    return std::all_of(seats.begin(), seats.end(), [](const SeatHand& s) { return s.hand.empty(); });
}

uint32_t CGameAL::nextLeader() const
{
    // From the second trick on the last winner leads. For the first trick it is the previous
    // game's pig holder if the same four stayed in their seats, otherwise whoever was dealt the
    // two of clubs.
    if (tricksPlayed > 0)
        return lastTrickWinner;
    if (gamesWithSameSeating > 0 && lastPigHolder != 0 && seatOf(lastPigHolder) >= 0)
        return lastPigHolder;
    return clubTwoHolderAtDeal;
}

}
