#pragma once
// The sevens game's own commands between the Ladder client and the game
// server. Cards travel as (suit, value) varint pairs, (0, 0) for no card.
// Every field must be present: a body that ends early fails the read.

#include "foundation/messaging/CzCommand.h"
#include "ladder/rules/LadderGameState.h"
#include "pig/commands/PigCommands.h"

#include <array>
#include <cstdint>

namespace ladder {

// varint user id; varint[2] one card (CmLadderDiscard, CmLadderFaceDownCard).
class UserCardLayout : public NzMessaging::CzCommand {
public:
    uint32_t m_userId = 0;
    CCard m_card = CCard::empty();

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to client, the deal: varint[4] user ids by seat; four varint[26]
// arrays, each seat's 13 cards.
class CmLadderStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLadderStart, NzMessaging::CzCommand)
public:
    static constexpr size_t kHandSlots = 13;

    CmLadderStart()
    {
        for (auto& hand : m_hands)
            hand.fill(CCard::empty());
    }

    std::array<uint32_t, 4> m_userIds {};
    std::array<std::array<CCard, kHandSlots>, 4> m_hands; // (0, 0): no card

    // The seat's cards: every slot whose suit is not 0.
    CardList hand(int seat) const;
    // False when the list holds more than 13 cards (the first 13 are kept).
    bool setHand(int seat, const CardList& cards);

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to client: varint user id of the player who leads.
class CmLadderFirstDiscard : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmLadderFirstDiscard, NzMessaging::CzCommand)
public:
    uint32_t m_userId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeVarint(m_userId); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readVarint(m_userId); }
};

// Both ways: a card laid on the rows.
class CmLadderDiscard : public UserCardLayout {
    NZ_DECLARE_CLASS(CmLadderDiscard, NzMessaging::CzCommand)
};

// Both ways: a card put face down.
class CmLadderFaceDownCard : public UserCardLayout {
    NZ_DECLARE_CLASS(CmLadderFaceDownCard, NzMessaging::CzCommand)
};

// Server to client after a reconnection: the state image.
class CmCurGameInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmCurGameInfo, NzMessaging::CzCommand)
public:
    LadderGameState m_state;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Both ways: u32 user id; u8 take-over flag (pig's entrust layout).
class CmGameEntrust : public pig::EntrustLayout {
    NZ_DECLARE_CLASS(CmGameEntrust, NzMessaging::CzCommand)
};

// Server to client, registered only: two varint[10] arrays.
class CmArrangeInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmArrangeInfo, NzMessaging::CzCommand)
public:
    std::array<uint32_t, 10> m_first {};
    std::array<uint32_t, 10> m_second {};

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to client, registered only: one 64-bit value.
class CmBaseMoney : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmBaseMoney, NzMessaging::CzCommand)
public:
    uint64_t m_baseMoney = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU64(m_baseMoney); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readU64(m_baseMoney); }
};

// Registers the Ladder classes and the shared quick-phrase command. Safe to
// call more than once.
void registerLadderCommands();

}
