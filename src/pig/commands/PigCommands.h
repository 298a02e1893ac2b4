#pragma once
// The pig game's own commands between the client and the game server. Cards
// travel in 30-card arrays (CardArray); the snapshot carries the two engines'
// state images (PigImageCodec). Every field must be present: a body that ends
// early fails the read, so no command keeps a stale value.

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/messaging/CzCommand.h"
#include "pig/commands/CardArray.h"
#include "pig/rules/CGameAL2.h"

#include <array>
#include <cstdint>

namespace pig {

// u32 user id; 60 varints of cards (CgGameShow, CgGameDiscard).
class UserCardsLayout : public NzMessaging::CzCommand {
public:
    uint32_t m_userId = 0;
    CardArray m_cards;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// u32 user id; u8 flag (pig's CgGameEntrust and the same layout in other games).
class EntrustLayout : public NzMessaging::CzCommand {
public:
    uint32_t m_userId = 0;
    uint8_t m_entrust = 0; // 1 automatic play on, 0 off

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeU32(m_userId).writeU8(m_entrust); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readU32(m_userId) && s.readU8(m_entrust); }
};

// Server to client, the deal: u32 rule mode (1 two decks, else one deck);
// 4 varint user ids by seat; 4 card arrays, the hands of seats 0 to 3.
class CgGameStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgGameStart, NzMessaging::CzCommand)
public:
    static constexpr uint32_t kTwoDecks = 1;

    uint32_t m_ruleMode = 0;
    std::array<uint32_t, 4> m_userIds {};
    std::array<CardArray, 4> m_hands;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Both ways: a player's show; no cards is a pass.
class CgGameShow : public UserCardsLayout {
    NZ_DECLARE_CLASS(CgGameShow, NzMessaging::CzCommand)
};

// Both ways: a player's play.
class CgGameDiscard : public UserCardsLayout {
    NZ_DECLARE_CLASS(CgGameDiscard, NzMessaging::CzCommand)
};

// Server to client: the leader of the next trick.
class CgGameFirstDiscardPlayer : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CgGameFirstDiscardPlayer, NzMessaging::CzCommand)
};

// Server to client; the client does not use it.
class CgGameTurnMaxPlayer : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CgGameTurnMaxPlayer, NzMessaging::CzCommand)
};

// Both ways: automatic play on or off for a player.
class CgGameEntrust : public EntrustLayout {
    NZ_DECLARE_CLASS(CgGameEntrust, NzMessaging::CzCommand)
};

// Server to client after a reconnection: u32 rule mode; the one-deck image;
// the two-deck image. The receiver takes its state from the image of the mode.
class CgCurGameInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCurGameInfo, NzMessaging::CzCommand)
public:
    uint32_t m_ruleMode = 0;
    CGameAL m_oneDeckImage;
    CGameAL2 m_twoDeckImage;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registers the seven pig command classes. Safe to call more than once.
void registerPigCommands();

}
