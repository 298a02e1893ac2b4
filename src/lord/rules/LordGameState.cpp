/*
 * Runs one hand of a three-seat card game as a state machine: deal() moves it from Idle to
 * Bidding, a settled auction to Playing, and an emptied hand or three passes back to Idle. Server
 * moves go through a const check that returns an error code, then through the same state setters
 * that are listed as client operations. Those setters do not check phase or turn, so a caller that
 * uses them directly must keep the order itself. The seats, lastPlay with lastPlayerId, and
 * currentPlayerId carry the state between moves. The counters kept during play feed result() once
 * a winner is known.
 */
#include "lord/rules/LordGameState.h"

#include "cardgame/cards/Shuffle.h"

#include <algorithm>

namespace lord {

const char* lordMoveErrorName(LordMoveError e)
{
    // There is no default case, so a compiler that checks enum switches can report an enumerator
    // left out here. A value outside the enum falls through to the question mark.
    switch (e) {
    case LordMoveError::None: return "None";
    case LordMoveError::WrongPhase: return "WrongPhase";
    case LordMoveError::NotSeated: return "NotSeated";
    case LordMoveError::NotYourTurn: return "NotYourTurn";
    case LordMoveError::BadBid: return "BadBid";
    case LordMoveError::EmptyPlay: return "EmptyPlay";
    case LordMoveError::CardsNotHeld: return "CardsNotHeld";
    case LordMoveError::NotAPlay: return "NotAPlay";
    case LordMoveError::DoesNotBeat: return "DoesNotBeat";
    case LordMoveError::MustLead: return "MustLead";
    }
    return "?";
}

namespace {
constexpr std::array<CCard, 3> kDefaultBottom{{{3, 1}, {3, 2}, {3, 3}}};
}

// ---------------------------------------------------------------------------
// Seats

int LordGameState::seatOf(uint32_t userId) const
{
    for (uint32_t i = 0; i < kSeats; ++i)
        if (seats[i].userId == userId)
            return static_cast<int>(i);
    return -1;
}

SeatHand* LordGameState::seatFor(uint32_t userId)
{
    int i = seatOf(userId);
    return i < 0 ? nullptr : &seats[static_cast<size_t>(i)];
}

const SeatHand* LordGameState::seatFor(uint32_t userId) const
{
    int i = seatOf(userId);
    return i < 0 ? nullptr : &seats[static_cast<size_t>(i)];
}

// Turn order is seat order and wraps, so seat 2 is followed by seat 0. An id that is not seated
// yields the player of seat 0.
uint32_t LordGameState::nextAfter(uint32_t userId) const
{
    int i = seatOf(userId);
    if (i < 0)
        return seats[0].userId;
    return seats[static_cast<size_t>(i + 1) % kSeats].userId;
}

// ---------------------------------------------------------------------------
// Client operations

void LordGameState::reset()
{
    // lastPlayerId, winnerId and lastLandlordId survive a reset. deal() clears the first two
    // itself, and newHand() drops the third only when the seating changes.
    for (SeatHand& s : seats)
        s.clearHand();
    handTag = 0;
    landlordId = 0;
    highestBid = 0;
    currentPlayerId = 0;
    spareWord2 = 0;
    spareWord3 = 0;
    lastPlay.clear();
    bottomCards = kDefaultBottom;
    phase = LordPhase::Idle;
    bombsPlayed = 0;
    playsMade = {};
}

void LordGameState::newHand(uint32_t seat0, uint32_t seat1, uint32_t seat2, uint32_t tag)
{
    const std::array<uint32_t, kSeats> ids{seat0, seat1, seat2};
    // The comparison has to finish before the next loop overwrites the ids. One changed seat is
    // enough to forget the previous landlord.
    for (uint32_t i = 0; i < kSeats; ++i)
        if (seats[i].userId != ids[i])
            lastLandlordId = 0;
    for (uint32_t i = 0; i < kSeats; ++i) {
        seats[i].userId = ids[i];
        seats[i].bid = 0;
        seats[i].passedBid = 0;
        seats[i].entrusted = 0;
    }
    handTag = tag;
}

void LordGameState::setBid(uint32_t userId, uint32_t points)
{
    SeatHand* s = seatFor(userId);
    if (!s)
        return;
    s->bid = points;
    s->passedBid = 0;
    highestBid = std::max(highestBid, points);
}

// Passing wipes the seat's own earlier bid but leaves highestBid alone, so later bids must still
// exceed it.
void LordGameState::setGaveUpBid(uint32_t userId)
{
    SeatHand* s = seatFor(userId);
    if (!s)
        return;
    s->bid = 0;
    s->passedBid = 1;
}

// A bid of 3 ends the auction at once; otherwise two seats must have passed while the third holds
// a bid. For example 1, pass, 2, pass leaves passes at 2 and max at 2, so it ends at 2. Two
// opening passes give max 0, and the third seat still speaks. Besides answering, it writes the
// final highestBid.
bool LordGameState::biddingOver()
{
    uint32_t max = 0, passes = 0;
    for (const SeatHand& s : seats) {
        max = std::max(max, s.bid);
        passes += s.passedBid != 0;
    }
    if (max >= 3) {
        highestBid = 3;
        return true;
    }
    if (passes == 2 && max > 0) {
        highestBid = max;
        return true;
    }
    return false;
}

bool LordGameState::allPassed() const
{
    return std::all_of(seats.begin(), seats.end(), [](const SeatHand& s) { return s.passedBid != 0; });
}

// All checks come before the first write, so a false result leaves the state untouched. The bottom
// argument may be bottomCards itself, as in afterBidding().
bool LordGameState::decideLandlord(uint32_t landlordUserId, const std::array<CCard, 3>& bottom)
{
    SeatHand* s = seatFor(landlordUserId);
    if (!s || s->hand.count() + 3 > kMaxHandCards)
        return false;
    for (const CCard& c : bottom)
        if (!isRealCard(c))
            return false;
    landlordId = landlordUserId;
    currentPlayerId = landlordUserId;
    bottomCards = bottom;
    for (const CCard& c : bottom)
        s->addCard(c);
    s->hand.sortByValue();
    // With no last play, leads() holds for the landlord, who may open with any valid play.
    lastPlay.clear();
    lastPlayerId = 0;
    phase = LordPhase::Playing;
    return true;
}

// Gives the turn to the seat after userId, not to userId.
void LordGameState::setCurrent(uint32_t userId)
{
    currentPlayerId = nextAfter(userId);
}

bool LordGameState::removePlayed(uint32_t userId, const CardList& play)
{
    SeatHand* s = seatFor(userId);
    if (!s)
        return false;
    // lastPlay is emptied before the copy, so play must not refer to lastPlay itself.
    lastPlay.clear();
    lastPlay.appendAll(play);
    lastPlayerId = userId;
    currentPlayerId = nextAfter(userId);
    // play() takes a true result as the end of the hand.
    return s->removeCards(play);
}

void LordGameState::gameOver()
{
    // Id 0 is skipped because result() reads winnerId 0 as no winner.
    for (const SeatHand& s : seats)
        if (s.hand.empty() && s.userId != 0)
            winnerId = s.userId;
    // lastPlay, highestBid and the play counters stay as they are, since result() still needs the
    // bid and the counters.
    lastPlayerId = 0;
    lastLandlordId = landlordId;
    phase = LordPhase::Idle;
}

void LordGameState::suggestPlay(uint32_t userId, CardList& out)
{
    SeatHand* s = seatFor(userId);
    if (!s)
        return;
    // The flag is false once the turn returns to the player who made the last play.
    s->suggestPlay(lastPlay, out, lastPlayerId != userId);
}

// ---------------------------------------------------------------------------
// Server: dealing

std::array<CCard, LordGameState::kDeckSize> LordGameState::orderedDeck()
{
    std::array<CCard, kDeckSize> d;
    size_t i = 0;
    for (uint32_t v = CardValue::kLowest; v <= CardValue::kTwo; ++v)
        for (uint32_t suit = 1; suit <= 4; ++suit)
            d[i++] = CCard(v, suit);
    d[i++] = CCard(CardValue::kSmallJoker, 1);
    d[i++] = CCard(CardValue::kBigJoker, 1);
    return d;
}

std::array<CCard, LordGameState::kDeckSize> LordGameState::shuffledDeck(std::mt19937& rng)
{
    std::array<CCard, kDeckSize> d = orderedDeck();
    cardgame::shuffleDeck(d, rng);
    return d;
}

void LordGameState::deal(const std::array<uint32_t, kSeats>& userIds, const std::array<CCard, kDeckSize>& cards,
                         uint32_t firstBidder, uint32_t tag)
{
    // reset() must come first: it empties the hands that the loop below fills and the bid that
    // checkBid() compares against.
    reset();
    newHand(userIds[0], userIds[1], userIds[2], tag);
    lastPlayerId = 0;
    winnerId = 0;
    deck = cards;
    // Cards go round one at a time, so card 4 lands in seat 1.
    for (uint32_t k = 0; k < kDealtCards * kSeats; ++k)
        seats[k % kSeats].addCard(cards[k]);
    for (SeatHand& s : seats)
        s.hand.sortByValue();
    bottomCards = {cards[51], cards[52], cards[53]};
    currentPlayerId = seats[firstBidder % kSeats].userId;
    phase = LordPhase::Bidding;
}

// ---------------------------------------------------------------------------
// Server: moves

LordMoveError LordGameState::checkBid(uint32_t userId, uint32_t points) const
{
    if (phase != LordPhase::Bidding)
        return LordMoveError::WrongPhase;
    if (seatOf(userId) < 0)
        return LordMoveError::NotSeated;
    if (currentPlayerId != userId)
        return LordMoveError::NotYourTurn;
    // A bid must raise the highest one: after a 2, only 3 is accepted.
    if (points < 1 || points > 3 || points <= highestBid)
        return LordMoveError::BadBid;
    return LordMoveError::None;
}

LordMoveError LordGameState::checkPassBid(uint32_t userId) const
{
    if (phase != LordPhase::Bidding)
        return LordMoveError::WrongPhase;
    if (seatOf(userId) < 0)
        return LordMoveError::NotSeated;
    if (currentPlayerId != userId)
        return LordMoveError::NotYourTurn;
    return LordMoveError::None;
}

LordMoveError LordGameState::bid(uint32_t userId, uint32_t points)
{
    LordMoveError e = checkBid(userId, points);
    if (e != LordMoveError::None)
        return e;
    setBid(userId, points);
    afterBidding(userId);
    return LordMoveError::None;
}

LordMoveError LordGameState::passBid(uint32_t userId)
{
    LordMoveError e = checkPassBid(userId);
    if (e != LordMoveError::None)
        return e;
    setGaveUpBid(userId);
    afterBidding(userId);
    return LordMoveError::None;
}

void LordGameState::afterBidding(uint32_t userId)
{
    if (biddingOver()) {
        // checkBid() makes each bid exceed the one before, so a single seat holds the maximum.
        const auto top = std::max_element(seats.begin(), seats.end(),
                                          [](const SeatHand& a, const SeatHand& b) { return a.bid < b.bid; });
        decideLandlord(top->userId, bottomCards);
        return;
    }
    // With three passes there is no landlord, and play can go on only after another deal().
    if (allPassed()) {
        currentPlayerId = 0;
        phase = LordPhase::Idle;
        return;
    }
    // The next seat speaks, also one that passed before: the clients offer it
    // the bid again when a later seat bids (a bid clears its pass).
    currentPlayerId = nextAfter(userId);
}

// A pass leaves lastPlayerId unchanged, so after both other seats pass, the turn comes back to a
// player who leads again.
bool LordGameState::leads(uint32_t userId) const
{
    return lastPlay.empty() || lastPlayerId == userId;
}

LordMoveError LordGameState::checkPlay(uint32_t userId, const CardList& cards) const
{
    if (phase != LordPhase::Playing)
        return LordMoveError::WrongPhase;
    const SeatHand* s = seatFor(userId);
    if (!s)
        return LordMoveError::NotSeated;
    if (currentPlayerId != userId)
        return LordMoveError::NotYourTurn;
    if (cards.empty())
        return LordMoveError::EmptyPlay;
    if (!s->hand.containsAll(cards))
        return LordMoveError::CardsNotHeld;
    if (cards.classify().type == LordHandType::NoPlay)
        return LordMoveError::NotAPlay;
    if (!leads(userId) && !cards.beats(lastPlay))
        return LordMoveError::DoesNotBeat;
    return LordMoveError::None;
}

LordMoveError LordGameState::checkPass(uint32_t userId) const
{
    if (phase != LordPhase::Playing)
        return LordMoveError::WrongPhase;
    if (seatOf(userId) < 0)
        return LordMoveError::NotSeated;
    if (currentPlayerId != userId)
        return LordMoveError::NotYourTurn;
    // The leader may not pass, otherwise a round could go by with nothing to beat.
    if (leads(userId))
        return LordMoveError::MustLead;
    return LordMoveError::None;
}

LordMoveError LordGameState::play(uint32_t userId, const CardList& cards)
{
    LordMoveError e = checkPlay(userId, cards);
    if (e != LordMoveError::None)
        return e;
    // The counters are updated before removePlayed(), which can end the hand. checkPlay() has
    // already proved the seat exists, so the index cannot be negative.
    const LordHandType type = cards.classify().type;
    if (type == LordHandType::Bomb || type == LordHandType::Rocket)
        ++bombsPlayed;
    ++playsMade[static_cast<size_t>(seatOf(userId))];
    CardList laid = cards;
    laid.sortByValue();
    if (removePlayed(userId, laid))
        gameOver();
    return LordMoveError::None;
}

LordMoveError LordGameState::pass(uint32_t userId)
{
    LordMoveError e = checkPass(userId);
    if (e != LordMoveError::None)
        return e;
    setCurrent(userId);
    return LordMoveError::None;
}

void LordGameState::setEntrusted(uint32_t userId, bool on)
{
    if (SeatHand* s = seatFor(userId))
        s->entrusted = on ? 1 : 0;
}

// Without a winner or a seated landlord it returns the default result.
LordHandResult LordGameState::result(int64_t baseScore) const
{
    LordHandResult r;
    const int landlord = seatOf(landlordId);
    if (winnerId == 0 || landlord < 0)
        return r;
    r.landlordWon = winnerId == landlordId;
    uint32_t peasantPlays = 0;
    for (uint32_t i = 0; i < kSeats; ++i)
        if (static_cast<int>(i) != landlord)
            peasantPlays += playsMade[i];
    // A landlord's win counts as spring if the other two never played, and a landlord's loss if
    // the landlord played just once.
    r.spring = r.landlordWon ? peasantPlays == 0 : playsMade[static_cast<size_t>(landlord)] == 1;
    r.bombs = bombsPlayed;
    // Each bomb or rocket doubles the unit, up to 20 doublings, while r.bombs keeps the full
    // count. Base 10, bid 3, two bombs and a spring give 10 * 3 * 4 * 2 = 240.
    r.unit = baseScore * std::max<uint32_t>(highestBid, 1) * (int64_t(1) << std::min<uint32_t>(bombsPlayed, 20)) *
             (r.spring ? 2 : 1);
    for (uint32_t i = 0; i < kSeats; ++i) {
        const bool isLandlord = static_cast<int>(i) == landlord;
        const int64_t amount = isLandlord ? 2 * r.unit : r.unit;
        // Seats on the winning side gain and the others lose. With a unit of 240 a winning
        // landlord gets 480 and the others -240 each, so the scores sum to zero.
        r.scores[i] = (isLandlord == r.landlordWon) ? amount : -amount;
    }
    return r;
}

}
