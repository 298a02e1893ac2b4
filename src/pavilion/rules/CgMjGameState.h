#pragma once
// One hand of mahjong as the server runs it: the wall, the four hands with
// their laid-down sets and discards, whose turn it is, the claim on a discard,
// kongs, wins checked with the client's own win test, drawn games and the
// scores with the dealer doubling. Pure: no I/O, no clock; every move is
// checked first, and a refused move changes nothing.

#include "pavilion/rules/CgFixedList.h"
#include "pavilion/rules/CgMjWall.h"
#include "pavilion/rules/CgMjWinTest.h"

#include <array>
#include <cstdint>

namespace pavilion {

enum class MjPhase : uint8_t { Idle, Doubling, Turn, Claim, Over };

enum class MjMoveError : uint8_t {
    None,
    WrongPhase,
    NotYourTurn,
    NotATile,
    NotHeld,
    NoClaim,
    NoReplacement,
    WallNotEmpty,
    NotAWin,
    WinBarred,
};
const char* mjMoveErrorName(MjMoveError e);

// Kinds of laid-down sets, numbered as the snapshots carry them.
enum class MjSetKind : uint8_t { Peng = 0, Kong = 1, ConcealedKong = 2, None = 3 };

struct CgMjLaidSet {
    MjSetKind kind = MjSetKind::None;
    uint8_t tile = CgMjTile::kNone;
};

struct CgMjSeat {
    uint32_t userId = 0;
    // Concealed tiles by code.
    std::array<uint8_t, CgMjTile::kCodeLimit> counts{};
    // The tile of this turn's draw or kong replacement (the win test's last
    // tile); 255 when the hand holds none apart (the dealt hand, after a peng).
    uint8_t lastDrawn = CgMjTile::kNone;
    CgFixedList<CgMjLaidSet, 4> sets;
    // Discards still on the table (claimed ones leave).
    CgFixedList<uint8_t, 24> discards;
    // Cleared by the seat's first discard.
    bool firstTurn = true;
    // This turn's own kong: 0 none, 1 exposed or added, 2 concealed.
    uint8_t kongKind = 0;
    // May declare a win now: after a draw, a replacement, or the dealt hand.
    bool mayWin = false;
    // A false win claim bars the seat from winning for the rest of the hand.
    bool failed = false;
    // Doubling: a non-dealer pulled the dealer.
    bool pulled = false;

    uint32_t concealedCount() const;
    // The concealed tiles in the client's order: wildcards first, the rest
    // ascending, this turn's drawn tile last; 255 after the last.
    std::array<uint8_t, 14> layout(uint8_t wildcard1, uint8_t wildcard2) const;
};

class CgMjGameState {
public:
    static constexpr uint32_t kSeats = 4;
    static constexpr uint8_t kNoSeat = 4;

    struct Deal {
        std::array<uint32_t, kSeats> users{};
        uint8_t dealer = 0;
        uint16_t windCode = 0;
        uint16_t handNumber = 0;
        // The 136 tiles by wall place, shuffled.
        std::array<uint8_t, CgMjWall::kPlaces> wallTiles{};
        uint8_t dice[4] = {1, 1, 1, 1};
        uint8_t throw3 = 2;
    };
    // The full set: four of each of the 34 tiles.
    static std::array<uint8_t, CgMjWall::kPlaces> fullSet();
    // The second wildcard follows the first: the next number of its suit (9 to
    // 1), the next wind (north to east), the next dragon (white to red).
    static uint8_t nextTile(uint8_t code);

    // The seat that receives the i-th tile the deal takes (CgMjWall::dealtPlaces):
    // blocks of four from the dealer on for three rounds, then one each, and
    // the dealer's fourteenth last.
    static uint8_t seatOfDealtTile(uint32_t i, uint8_t dealer);
    // Builds the wall, turns up the wildcard and deals; the doubling phase begins.
    bool deal(const Deal& deal);
    // The doubling phase ends: the dealer has the turn.
    void startPlay();

    // Doubling choices.
    void setSat(bool sat) { m_sat = sat; }
    void setPulledAgain(bool again) { m_pulledAgain = again; }
    void setPulled(uint8_t seat, bool pulled);

    // Moves of the seat whose turn it is.
    MjMoveError discard(uint8_t seat, uint8_t tile);
    MjMoveError concealedKong(uint8_t seat, uint8_t tile, uint8_t& replacement);
    MjMoveError addedKong(uint8_t seat, uint8_t tile, uint8_t& replacement);
    // A win claim: the rule word the server's test fires. A claim the hand does
    // not win bars the seat (NotAWin, and the seat is marked failed).
    MjMoveError win(uint8_t seat, uint16_t& ruleWord);
    // The wall is empty and the seat on turn gives up the hand.
    MjMoveError declareDrawn(uint8_t seat);
    // The win test on the seat's hand as it stands; the verdict's rule word.
    CgMjWinVerdict winVerdict(uint8_t seat) const;

    // The claim on the last discard: the one seat that may claim (kNoSeat
    // when none) and its offer: 1 peng, 2 peng or exposed kong.
    uint8_t claimant() const { return m_claimant; }
    uint8_t claimOffer() const { return m_claimOffer; }
    MjMoveError peng(uint8_t seat);
    MjMoveError exposedKong(uint8_t seat, uint8_t& replacement);
    MjMoveError passClaim(uint8_t seat);
    // After an unclaimed discard: the next seat draws. False when the wall is
    // empty: the hand is then drawn (phase Over, no winner).
    bool drawNext(uint8_t& seat, uint8_t& tile);

    // Scores by seat for the hand's end; zero for a drawn game.
    std::array<int64_t, kSeats> scores(int64_t base) const;
    // The hand's multiplier for the winner's rule word.
    static uint32_t multiplierOf(uint16_t ruleWord);

    MjPhase phase() const { return m_phase; }
    uint8_t current() const { return m_current; }
    uint8_t dealer() const { return m_dealer; }
    uint8_t winner() const { return m_winner; }
    uint16_t winRule() const { return m_winRule; }
    uint8_t lastDiscard() const { return m_lastDiscard; }
    uint8_t lastDiscarder() const { return m_lastDiscarder; }
    // The discard awaits claims (the snapshot's last tile), 255 otherwise.
    uint8_t pendingDiscard() const { return m_phase == MjPhase::Claim ? m_lastDiscard : CgMjTile::kNone; }
    uint8_t wildcard1() const { return m_wildcard1; }
    uint8_t wildcard2() const { return m_wildcard2; }
    uint16_t windCode() const { return m_windCode; }
    uint16_t handNumber() const { return m_handNumber; }
    const uint8_t* dice() const { return m_dice; }
    uint8_t throw3() const { return m_throw3; }
    const CgMjWall& wall() const { return m_wall; }
    const CgMjSeat& seat(uint8_t s) const { return m_seats[s % kSeats]; }
    int seatOf(uint32_t userId) const;
    bool sat() const { return m_sat; }
    bool pulledAgain() const { return m_pulledAgain; }
    const CgMjWinLimits& limits() const { return m_limits; }

private:
    MjMoveError checkTurn(uint8_t seat) const;
    bool isWildcard(uint8_t tile) const { return tile == m_wildcard1 || tile == m_wildcard2; }
    void findClaimant();
    bool replace(CgMjSeat& seat, uint8_t kongKind, uint8_t& replacement);
    CgMjWinTestInput winInput(uint8_t seat, bool firstTurn) const;

    std::array<CgMjSeat, kSeats> m_seats;
    CgMjWall m_wall;
    CgMjWinLimits m_limits;
    MjPhase m_phase = MjPhase::Idle;
    uint8_t m_dealer = 0;
    uint8_t m_current = 0;
    uint8_t m_winner = kNoSeat;
    uint16_t m_winRule = 0;
    uint8_t m_lastDiscard = CgMjTile::kNone;
    uint8_t m_lastDiscarder = kNoSeat;
    uint8_t m_claimant = kNoSeat;
    uint8_t m_claimOffer = 0;
    uint8_t m_wildcard1 = CgMjTile::kNone;
    uint8_t m_wildcard2 = CgMjTile::kNone;
    uint16_t m_windCode = 0;
    uint16_t m_handNumber = 0;
    uint8_t m_dice[4] = {};
    uint8_t m_throw3 = 0;
    bool m_sat = false;
    bool m_pulledAgain = false;
};

}
