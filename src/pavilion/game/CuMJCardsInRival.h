#pragma once
// One of the three other players' tiles as the table shows them: how many
// stand (backs only), the extra drawn tile, the laid-down sets, the discards,
// and the turn, failed-claim and verified marks. Pure state; the 3D table
// draws the tiles and the player's panel from it.

#include "pavilion/game/CuMJCardsInHand.h"

#include <array>
#include <cstdint>

class CuMJCardsInRival {
public:
    static constexpr uint8_t kNone = CuMJCardsInHand::kNone;
    // The placeholder code of a tile seen from behind.
    static constexpr uint8_t kBack = 36;

    // position: 1 right, 2 opposite, 3 left.
    explicit CuMJCardsInRival(uint8_t position = 4, IuMJHandEvents* events = nullptr);
    CuMJCardsInRival(const CuMJCardsInRival&) = delete;
    CuMJCardsInRival& operator=(const CuMJCardsInRival&) = delete;

    void setPosition(uint8_t position) { m_position = position; }
    void setEvents(IuMJHandEvents* events) { m_events = events ? events : &m_silent; }

    void reset();
    void takeTiles(uint8_t n);
    void deliverOne();
    void playOut(uint8_t code);
    void peng(uint8_t code);
    void mingGang(uint8_t code);
    void anGang(uint8_t code);
    void cutDownOutOne();
    void showCards(const uint8_t* tiles, uint8_t n);
    void appendDiscard(uint8_t code);
    bool addDiscard(uint8_t code);
    bool setDiscards(const uint8_t* tiles, uint8_t n);
    bool restoreMelds(const uint8_t* pairs, bool hasDrawn);
    void setVerified(bool v) { m_verified = v; }
    void setFailed(bool f) { m_failed = f; }
    void clearIcons() { m_turn = false; }

    uint8_t position() const { return m_position; }
    uint8_t standingCount() const { return m_standing; }
    bool hasDrawn() const { return m_drawn != kNone; }
    const std::array<uint8_t, CuMJCardsInHand::kMeldEntries>& melds() const { return m_melds; }
    const std::array<uint8_t, CuMJCardsInHand::kDiscardSlots>& discards() const { return m_discards; }
    uint8_t discardCount() const { return m_discardCount; }
    bool turn() const { return m_turn; }
    bool failed() const { return m_failed; }
    bool verified() const { return m_verified; }

private:
    int firstEmptyMeld(int limit) const;
    void startTurn(bool turn);

    IuMJHandEvents m_silent;
    IuMJHandEvents* m_events;
    uint8_t m_position;
    uint8_t m_standing = 0;
    uint8_t m_drawn = kNone;
    std::array<uint8_t, CuMJCardsInHand::kMeldEntries> m_melds{};
    std::array<uint8_t, CuMJCardsInHand::kDiscardSlots> m_discards{};
    uint8_t m_discardCount = 0;
    bool m_turn = false, m_failed = false, m_verified = false;
};
