#pragma once
// The own player's tiles: the standing hand with its newly drawn tile, the
// tile waiting for the server's confirmation, the laid-down sets, the
// discards, the deal buffer, the wildcards and the inputs of the client-side
// win check. Pure state and its game operations; the 3D table draws and
// picks from it (CuMJHandModels) and hears the control bar's turn flag and
// the voices through IuMJHandEvents.

#include "pavilion/game/MjTileRows.h"
#include "pavilion/rules/CgMjRuleSet.h"
#include "pavilion/rules/CgMjTile.h"
#include "pavilion/rules/CgMjWinTest.h"

#include <array>
#include <cstdint>

// What the hand tells the table around it.
class IuMJHandEvents {
public:
    virtual ~IuMJHandEvents() = default;
    // The control bar's "it is your turn" flag.
    virtual void setTurn(bool /*mine*/) {}
    // A tile named as it is played.
    virtual void speakCard(uint8_t /*code*/) {}
    // A claim's voice: 60 peng, 61 exposed or added kong, 66 concealed kong.
    virtual void speakVoice(uint8_t /*voice*/) {}
};

class CuMJCardsInHand {
public:
    static constexpr uint8_t kNone = pavilion::CgMjTile::kNone;
    static constexpr uint8_t kSlots = 14;
    static constexpr uint8_t kDiscardSlots = std::tuple_size_v<mjrows::Discards>;
    // Inside laid-down sets: a tile shown face down (a concealed kong's three).
    static constexpr uint8_t kFaceDown = mjrows::kFaceDown;
    // Sets 0-3 in entries 3k..3k+2, kong tiles of sets 0-3 in 12-15, the two
    // tiles laid open last at the end of a hand in 16 and 17.
    static constexpr uint8_t kMeldEntries = std::tuple_size_v<mjrows::Melds>;
    static constexpr uint8_t kKongTile = mjrows::kKongTile;

    explicit CuMJCardsInHand(IuMJHandEvents* events = nullptr);
    CuMJCardsInHand(const CuMJCardsInHand&) = delete;
    CuMJCardsInHand& operator=(const CuMJCardsInHand&) = delete;

    void setEvents(IuMJHandEvents* events) { m_events = events ? events : &m_silent; }

    void reset();
    void setWildcards(uint8_t a, uint8_t b);
    void appendDeal(const uint8_t* tiles, uint8_t n);
    void flushDeal();
    // A drawn tile: after the sorted tiles, in the drawn slot until the next sort.
    bool addToHand(uint8_t code);
    void addToHand(const uint8_t* tiles, uint8_t n);
    // The player clicked the tile in this slot: it waits for the server.
    void playOut(uint8_t slot);
    void takeBackPending();
    bool restorePending();
    // The server confirmed the own discard.
    void played(uint8_t code);
    // The own last discard was claimed.
    void cutDownOneOfOut();
    bool peng(uint8_t code);
    bool anKeMingGang(uint8_t code);
    bool gang(uint8_t code);
    void showAllCard();
    // Kong candidates; nothing is offered when the wall holds fewer than two tiles.
    uint8_t findAnGangCards(uint32_t wallLeft);
    uint8_t findPengGangCards(uint32_t wallLeft);
    uint8_t lastPlainIndex() const;
    uint8_t lastTileIfComplete() const;
    // Reconnect snapshot.
    bool resetInfoAddToHand(const uint8_t* tiles);
    bool restoreMelds(const uint8_t* pairs);
    bool setDiscards(const uint8_t* tiles, uint8_t n);
    bool addDiscard(uint8_t code);

    // The client-side win check and its inputs.
    bool isHuPai(uint32_t ownUserId, uint32_t dealerUserId);
    void setFirstTurn(uint8_t first) { m_firstTurn = first; }
    void disableWinCheck() { m_winCheckDisabled = 1; }
    uint16_t firedRule() const { return m_firedRule; }
    void setMinMultiplier(uint32_t m) { m_limits.minMultiplier = m; }
    void setAllowedRules(const uint32_t* ids, uint32_t n) { m_limits.setAllowedRules(ids, n); }

    // What the table draws.
    const std::array<uint8_t, kSlots>& cards() const { return m_cards; }
    const std::array<uint8_t, kMeldEntries>& melds() const { return m_melds; }
    const std::array<uint8_t, kDiscardSlots>& discards() const { return m_discards; }
    const std::array<uint8_t, 4>& anGangCards() const { return m_anGang; }
    const std::array<uint8_t, 4>& pengGangCards() const { return m_pengGang; }
    uint8_t discardCount() const { return m_discardCount; }
    uint8_t drawnIndex() const { return m_drawnIndex; }
    uint8_t pendingDiscard() const { return m_pending; }
    uint8_t wildcard1() const { return m_wild1; }
    uint8_t wildcard2() const { return m_wild2; }
    uint8_t kongKind() const { return m_kongKind; }
    uint8_t firstTurn() const { return m_firstTurn; }
    uint8_t heldCount() const;

private:
    static bool isTile(uint8_t code) { return pavilion::CgMjTile::isValid(code); }
    void sortAndRelayout();
    int firstSlotOf(uint8_t code) const;
    // The first empty set entry among 0..limit-1; -1 when none.
    int firstEmptyMeld(int limit) const;
    bool concealedKong(uint8_t code);

    IuMJHandEvents m_silent;
    IuMJHandEvents* m_events;
    uint8_t m_drawnIndex = kNone;
    std::array<uint8_t, kSlots> m_cards{};
    std::array<uint8_t, kSlots> m_dealBuffer{};
    std::array<uint8_t, kMeldEntries> m_melds{};
    std::array<uint8_t, 4> m_anGang{};
    std::array<uint8_t, 4> m_pengGang{};
    std::array<uint8_t, kDiscardSlots> m_discards{};
    uint8_t m_discardCount = 0;
    uint8_t m_wild1 = kNone, m_wild2 = kNone;
    uint8_t m_pending = kNone;
    uint8_t m_kongKind = 0;
    uint8_t m_firstTurn = 1;
    pavilion::CgMjRuleSet m_rules = pavilion::CgMjRuleSet::standard();
    uint16_t m_firedRule = 0;
    uint8_t m_winCheckDisabled = 0;
    pavilion::CgMjWinLimits m_limits;
};
