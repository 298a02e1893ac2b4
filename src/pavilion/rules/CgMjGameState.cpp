/*
 * Runs one hand from the deal to the scores as a phase machine. The deal opens doubling, startPlay
 * gives the dealer the turn, and a discard opens the claim phase, which peng, exposedKong or
 * drawNext turns into the next seat's turn. A win, a declared drawn game or an empty wall at a
 * draw ends the hand. Turn moves pass through checkTurn first, while claims are checked against
 * the phase and m_claimant. The moves keep each seat's lastDrawn, kongKind and mayWin up to date,
 * because the win test is built from them.
 */
#include "pavilion/rules/CgMjGameState.h"

#include <algorithm>

namespace pavilion {

namespace {
const CgMjRuleSet& ruleSet()
{
    // Built on the first call and shared by every game state afterwards; the language makes this
    // initialisation thread-safe.
    static const CgMjRuleSet rules = CgMjRuleSet::standard();
    return rules;
}
}

const char* mjMoveErrorName(MjMoveError e)
{
    // With no default label the compiler can warn when a new enumerator is not handled here; a
    // value outside the enum falls through to "unknown".
    switch (e) {
    case MjMoveError::None: return "none";
    case MjMoveError::WrongPhase: return "move in the wrong phase";
    case MjMoveError::NotYourTurn: return "move out of turn";
    case MjMoveError::NotATile: return "not a tile";
    case MjMoveError::NotHeld: return "tiles not held";
    case MjMoveError::NoClaim: return "claim not offered";
    case MjMoveError::NoReplacement: return "no replacement tile left";
    case MjMoveError::WallNotEmpty: return "drawn game with tiles in the wall";
    case MjMoveError::NotAWin: return "win claim that is no win";
    case MjMoveError::WinBarred: return "win claim after a failed one";
    }
    return "unknown";
}

uint32_t CgMjSeat::concealedCount() const
{
    uint32_t n = 0;
    for (uint8_t c : counts)
        n += c;
    return n;
}

// Works on a copy of the counts. One copy of the drawn tile is set aside before sorting and put
// back last, even when it is a wildcard. With wildcards 4 and 5, a hand of 2, 2, 4, 7 whose last
// draw was 2 gives 4, 2, 7, 2.
std::array<uint8_t, 14> CgMjSeat::layout(uint8_t wildcard1, uint8_t wildcard2) const
{
    std::array<uint8_t, 14> out;
    out.fill(CgMjTile::kNone);
    std::array<uint8_t, CgMjTile::kCodeLimit> rest = counts;
    // The validity test must come first, since lastDrawn may be 255 and would index past the
    // counts.
    bool drawnApart = CgMjTile::isValid(lastDrawn) && rest[lastDrawn] > 0;
    if (drawnApart)
        --rest[lastDrawn];
    size_t n = 0;
    auto put = [&](uint8_t code) {
        // Counting rest down to zero keeps the ascending pass below from placing the wildcards a
        // second time.
        for (; rest[code] > 0 && n < out.size(); --rest[code])
            out[n++] = code;
    };
    // Wildcards first, ascending, then the rest ascending.
    uint8_t lo = std::min(wildcard1, wildcard2), hi = std::max(wildcard1, wildcard2);
    for (uint8_t w : {lo, hi})
        if (CgMjTile::isValid(w))
            put(w);
    for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code)
        put(code);
    if (drawnApart && n < out.size())
        out[n] = lastDrawn;
    return out;
}

std::array<uint8_t, CgMjWall::kPlaces> CgMjGameState::fullSet()
{
    std::array<uint8_t, CgMjWall::kPlaces> tiles{};
    size_t n = 0;
    for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code)
        if (CgMjTile::isValid(code))
            for (int k = 0; k < 4; ++k)
                tiles[n++] = code;
    return tiles;
}

uint8_t CgMjGameState::nextTile(uint8_t code)
{
    // The nine of a suit has a code ending in 8, so 18 wraps to 10 while 17 goes on to 18.
    if (CgMjTile::isSuit(code))
        return code % 10 == 8 ? uint8_t(code - 8) : uint8_t(code + 1);
    if (code >= 30 && code <= 33)
        return code == 33 ? 30 : uint8_t(code + 1);
    if (code >= 34 && code <= 36)
        return code == 36 ? 34 : uint8_t(code + 1);
    return CgMjTile::kNone;
}

int CgMjGameState::seatOf(uint32_t userId) const
{
    // Id 0 is the default of a seat without a user, so it never matches a seat.
    for (uint32_t s = 0; s < kSeats; ++s)
        if (m_seats[s].userId == userId && userId != 0)
            return static_cast<int>(s);
    return -1;
}

uint8_t CgMjGameState::seatOfDealtTile(uint32_t i, uint8_t dealer)
{
    // With dealer 2, tile 21 gives 21 % 16 = 5 and 5 / 4 = 1, so seat 3; tile 50 gives k = 2, so
    // seat 0. Tile 52 goes to the dealer, who ends with 12 + 1 + 1 = 14 tiles against 13 for the
    // others.
    uint32_t k = i < 48 ? (i % 16) / 4 : i < 52 ? i - 48 : 0;
    return static_cast<uint8_t>((dealer + k) % kSeats);
}

bool CgMjGameState::deal(const Deal& deal)
{
    CgMjWall wall;
    wall.setDealerSide(0);
    wall.setDice(uint8_t(deal.dice[0] + deal.dice[1]), uint8_t(deal.dice[2] + deal.dice[3]));
    wall.setTiles(deal.wallTiles);
    // The indicator's place is known only once the wall is broken.
    wall.setWildcard(0, deal.throw3);
    if (deal.dealer >= kSeats || !wall.format())
        return false;
    uint8_t indicator = deal.wallTiles[wall.wildPos()];
    if (!CgMjTile::isValid(indicator))
        return false;
    wall.setWildcard(indicator, deal.throw3);

    *this = CgMjGameState{};
    m_wall = wall;
    m_dealer = m_current = deal.dealer;
    m_windCode = deal.windCode;
    m_handNumber = deal.handNumber;
    std::copy(deal.dice, deal.dice + 4, m_dice);
    m_throw3 = deal.throw3;
    m_wildcard1 = indicator;
    m_wildcard2 = nextTile(indicator);
    // Any rule may be declared: the plain win through the list, the rest by multiplier.
    const uint32_t plain = 0;
    m_limits.minMultiplier = 2;
    m_limits.setAllowedRules(&plain, 1);

    for (uint32_t s = 0; s < kSeats; ++s)
        m_seats[s].userId = deal.users[s];
    const auto& places = m_wall.dealtPlaces();
    for (uint32_t i = 0; i < places.size(); ++i) {
        uint8_t tile = deal.wallTiles[places[i]];
        if (!CgMjTile::isValid(tile))
            return false;
        ++m_seats[seatOfDealtTile(i, deal.dealer)].counts[tile];
    }
    // The dealer's fourteen tiles may already win without a draw. lastDrawn stays 255, so layout()
    // sets none of them apart.
    m_seats[deal.dealer].mayWin = true;
    m_phase = MjPhase::Doubling;
    return true;
}

void CgMjGameState::startPlay()
{
    // A call in another phase does nothing, so a repeated call cannot take the turn back to the
    // dealer.
    if (m_phase == MjPhase::Doubling) {
        m_phase = MjPhase::Turn;
        m_current = m_dealer;
    }
}

void CgMjGameState::setPulled(uint8_t seat, bool pulled)
{
    // The dealer cannot pull himself; scores() reads this flag on the non-dealer of a pair.
    if (seat < kSeats && seat != m_dealer)
        m_seats[seat].pulled = pulled;
}

MjMoveError CgMjGameState::checkTurn(uint8_t seat) const
{
    if (m_phase != MjPhase::Turn)
        return MjMoveError::WrongPhase;
    if (seat != m_current)
        return MjMoveError::NotYourTurn;
    return MjMoveError::None;
}

MjMoveError CgMjGameState::discard(uint8_t seat, uint8_t tile)
{
    if (auto e = checkTurn(seat); e != MjMoveError::None)
        return e;
    if (!CgMjTile::isValid(tile))
        return MjMoveError::NotATile;
    CgMjSeat& s = m_seats[seat];
    if (s.counts[tile] == 0)
        return MjMoveError::NotHeld;
    --s.counts[tile];
    // A full row drops its oldest discard, so the newest is still the last entry, which peng() and
    // exposedKong() rely on when they remove it.
    if (s.discards.full())
        s.discards.erase(0);
    s.discards.pushBack(tile);
    s.lastDrawn = CgMjTile::kNone;
    s.firstTurn = false;
    s.kongKind = 0;
    // The win chance belongs to the tile just drawn and ends with the discard, as does the kong
    // mark.
    s.mayWin = false;
    m_lastDiscard = tile;
    m_lastDiscarder = seat;
    findClaimant();
    // The claim phase is entered even when no seat can claim; drawNext() is what moves the hand
    // on.
    m_phase = MjPhase::Claim;
    return MjMoveError::None;
}

void CgMjGameState::findClaimant()
{
    m_claimant = kNoSeat;
    m_claimOffer = 0;
    // Wildcards are not claimed. With four of each tile, at most one other
    // seat holds two or three of the discard.
    if (isWildcard(m_lastDiscard))
        return;
    for (uint32_t k = 1; k < kSeats; ++k) {
        uint8_t s = static_cast<uint8_t>((m_lastDiscarder + k) % kSeats);
        uint8_t held = m_seats[s].counts[m_lastDiscard];
        // A seat with four laid sets has no room for another, so peng() and exposedKong() can push
        // theirs without a check of their own.
        if (held >= 2 && m_seats[s].sets.size() < 4) {
            m_claimant = s;
            // Three held tiles offer the kong only while the wall can still give its replacement;
            // otherwise the same seat is offered peng alone.
            m_claimOffer = held == 3 && m_wall.canReplace() ? 2 : 1;
            return;
        }
    }
}

// Draws a kong's replacement tile and makes it this turn's draw, with the kong kind recorded for
// the win test. Callers ask canReplace() before they change the hand, because a failure here would
// come after the kong is laid.
bool CgMjGameState::replace(CgMjSeat& seat, uint8_t kongKind, uint8_t& replacement)
{
    uint8_t place = m_wall.takeOneForGang();
    if (place == CgMjWall::kNoPlace)
        return false;
    replacement = m_wall.tileAt(place);
    ++seat.counts[replacement];
    seat.lastDrawn = replacement;
    seat.kongKind = kongKind;
    seat.mayWin = true;
    return true;
}

MjMoveError CgMjGameState::concealedKong(uint8_t seat, uint8_t tile, uint8_t& replacement)
{
    if (auto e = checkTurn(seat); e != MjMoveError::None)
        return e;
    if (!CgMjTile::isValid(tile))
        return MjMoveError::NotATile;
    CgMjSeat& s = m_seats[seat];
    if (s.counts[tile] < 4 || s.sets.full())
        return MjMoveError::NotHeld;
    if (!m_wall.canReplace())
        return MjMoveError::NoReplacement;
    s.counts[tile] -= 4;
    s.sets.pushBack({MjSetKind::ConcealedKong, tile});
    replace(s, 2, replacement);
    return MjMoveError::None;
}

MjMoveError CgMjGameState::addedKong(uint8_t seat, uint8_t tile, uint8_t& replacement)
{
    if (auto e = checkTurn(seat); e != MjMoveError::None)
        return e;
    if (!CgMjTile::isValid(tile))
        return MjMoveError::NotATile;
    CgMjSeat& s = m_seats[seat];
    CgMjLaidSet* peng = nullptr;
    for (size_t i = 0; i < s.sets.size(); ++i)
        if (s.sets[i].kind == MjSetKind::Peng && s.sets[i].tile == tile)
            peng = &s.sets[i];
    if (!peng || s.counts[tile] == 0)
        return MjMoveError::NotHeld;
    if (!m_wall.canReplace())
        return MjMoveError::NoReplacement;
    --s.counts[tile];
    // The peng becomes a kong in its own slot, so this works even when the set list is full.
    peng->kind = MjSetKind::Kong;
    replace(s, 1, replacement);
    return MjMoveError::None;
}

// firstTurn is passed in, not read from the seat, so that winVerdict() can test the same hand both
// ways.
CgMjWinTestInput CgMjGameState::winInput(uint8_t seat, bool firstTurn) const
{
    const CgMjSeat& s = m_seats[seat];
    CgMjWinTestInput input;
    input.tiles = s.layout(m_wildcard1, m_wildcard2);
    input.wildcard1 = m_wildcard1;
    input.wildcard2 = m_wildcard2;
    input.kongKind = s.kongKind;
    input.firstTurn = firstTurn;
    input.winCheckDisabled = s.failed;
    input.ownUserId = s.userId;
    input.dealerUserId = m_seats[m_dealer].userId;
    return input;
}

CgMjWinVerdict CgMjGameState::winVerdict(uint8_t seat) const
{
    CgMjWinVerdict none;
    // Without the right turn or a winning chance, a default verdict is returned and no test runs.
    if (seat >= kSeats || checkTurn(seat) != MjMoveError::None || !m_seats[seat].mayWin)
        return none;
    const CgMjSeat& s = m_seats[seat];
    CgMjWinVerdict v = CgMjWinTest::isHuPai(winInput(seat, s.firstTurn), ruleSet(), m_limits);
    // A client clears a player's first-turn flag at its first test, so a
    // later test of the same hand sees the winning tile: accept either.
    if (!v.win && s.firstTurn && seat != m_dealer)
        v = CgMjWinTest::isHuPai(winInput(seat, false), ruleSet(), m_limits);
    return v;
}

MjMoveError CgMjGameState::win(uint8_t seat, uint16_t& ruleWord)
{
    if (auto e = checkTurn(seat); e != MjMoveError::None)
        return e;
    CgMjSeat& s = m_seats[seat];
    // The bar lasts until the next deal resets the seats.
    if (s.failed)
        return MjMoveError::WinBarred;
    CgMjWinVerdict v = winVerdict(seat);
    if (!v.win) {
        s.failed = true;
        return MjMoveError::NotAWin;
    }
    // The output is written only on a win; after a refusal the caller's value is unchanged.
    ruleWord = v.firedRule;
    m_winner = seat;
    m_winRule = v.firedRule;
    m_phase = MjPhase::Over;
    return MjMoveError::None;
}

MjMoveError CgMjGameState::declareDrawn(uint8_t seat)
{
    if (auto e = checkTurn(seat); e != MjMoveError::None)
        return e;
    if (m_wall.isThereHaveCardToDeliver())
        return MjMoveError::WallNotEmpty;
    // m_winner stays kNoSeat, so scores() returns zeros.
    m_phase = MjPhase::Over;
    return MjMoveError::None;
}

MjMoveError CgMjGameState::peng(uint8_t seat)
{
    if (m_phase != MjPhase::Claim)
        return MjMoveError::WrongPhase;
    if (seat != m_claimant)
        return MjMoveError::NoClaim;
    CgMjSeat& s = m_seats[seat];
    // findClaimant() has already seen at least two of this tile here, so the count cannot wrap
    // below zero.
    s.counts[m_lastDiscard] -= 2;
    s.sets.pushBack({MjSetKind::Peng, m_lastDiscard});
    // The seat takes the turn without drawing, so it has no tile apart and may not declare a win
    // before its next draw or kong replacement.
    s.lastDrawn = CgMjTile::kNone;
    s.mayWin = false;
    s.kongKind = 0;
    m_seats[m_lastDiscarder].discards.erase(m_seats[m_lastDiscarder].discards.size() - 1);
    m_current = seat;
    m_claimant = kNoSeat;
    m_phase = MjPhase::Turn;
    return MjMoveError::None;
}

MjMoveError CgMjGameState::exposedKong(uint8_t seat, uint8_t& replacement)
{
    if (m_phase != MjPhase::Claim)
        return MjMoveError::WrongPhase;
    if (seat != m_claimant || m_claimOffer != 2)
        return MjMoveError::NoClaim;
    if (!m_wall.canReplace())
        return MjMoveError::NoReplacement;
    CgMjSeat& s = m_seats[seat];
    s.counts[m_lastDiscard] -= 3;
    s.sets.pushBack({MjSetKind::Kong, m_lastDiscard});
    m_seats[m_lastDiscarder].discards.erase(m_seats[m_lastDiscarder].discards.size() - 1);
    m_current = seat;
    m_claimant = kNoSeat;
    m_phase = MjPhase::Turn;
    // This also sets lastDrawn, kongKind and mayWin, which peng() has to clear by hand.
    replace(s, 1, replacement);
    return MjMoveError::None;
}

MjMoveError CgMjGameState::passClaim(uint8_t seat)
{
    if (m_phase != MjPhase::Claim)
        return MjMoveError::WrongPhase;
    if (seat != m_claimant)
        return MjMoveError::NoClaim;
    // The phase remains Claim; the caller goes on with drawNext().
    m_claimant = kNoSeat;
    return MjMoveError::None;
}

bool CgMjGameState::drawNext(uint8_t& seat, uint8_t& tile)
{
    if (m_phase != MjPhase::Claim)
        return false;
    // Drawing cancels a claim that was not answered, so the claimant must have had its chance
    // before this call.
    m_claimant = kNoSeat;
    uint8_t place = m_wall.isThereHaveCardToDeliver() ? m_wall.takeOne() : CgMjWall::kNoPlace;
    if (place == CgMjWall::kNoPlace) {
        m_phase = MjPhase::Over;
        return false;
    }
    // Play goes on from the discarder: after a peng by seat 2 and its discard, seat 3 draws,
    // whoever was skipped before.
    seat = static_cast<uint8_t>((m_lastDiscarder + 1) % kSeats);
    tile = m_wall.tileAt(place);
    CgMjSeat& s = m_seats[seat];
    ++s.counts[tile];
    s.lastDrawn = tile;
    s.kongKind = 0;
    s.mayWin = true;
    m_current = seat;
    m_phase = MjPhase::Turn;
    return true;
}

uint32_t CgMjGameState::multiplierOf(uint16_t ruleWord)
{
    auto checker = CgMjRuleSet::createFiredChecker(ruleWord);
    // An unknown rule word or a multiplier of 0 counts as 1, so a won hand still scores its base.
    return checker ? std::max<uint32_t>(1, checker->multiplier()) : 1;
}

// Each loser pays the winner separately, so the four scores sum to zero. With base 10, multiplier
// 2 and a winning dealer who sat, a seat that pulled and was pulled back pays 20 * 2 * 2 * 2 =
// 160, the two others pay 40 each, and the dealer gets 240.
std::array<int64_t, CgMjGameState::kSeats> CgMjGameState::scores(int64_t base) const
{
    std::array<int64_t, kSeats> out{};
    if (m_winner >= kSeats)
        return out;
    int64_t unit = base * multiplierOf(m_winRule);
    for (uint8_t s = 0; s < kSeats; ++s) {
        if (s == m_winner)
            continue;
        // Doubling binds the dealer and each player who pulled: the dealer's
        // sitting, the pull and the pull back each double their stake.
        int64_t stake = unit;
        if (s == m_dealer || m_winner == m_dealer) {
            // The non-dealer of the pair, whose pull counts for this stake; two non-dealers settle
            // at the plain unit.
            uint8_t other = s == m_dealer ? m_winner : s;
            if (m_sat)
                stake *= 2;
            if (m_seats[other].pulled) {
                stake *= 2;
                if (m_pulledAgain)
                    stake *= 2;
            }
        }
        out[s] -= stake;
        out[m_winner] += stake;
    }
    return out;
}

}
