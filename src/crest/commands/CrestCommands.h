#pragma once
// The Crest game commands. Every one the client sends comes back from the
// server to all three seats, the sender included. Cards travel as (suit,
// value) pairs in a fixed array of 6 pairs, (0, 0) after the last card.
//
// Layouts shared by several classes are written once, in the unregistered
// bases CrestUserCommand (u32 user id) and CrestCardsCommand (u32 user id,
// 12 varints). Every read fails on a short body, including one that ends
// inside a card array or the state image.

#include "crest/rules/CrestGameState.h"
#include "foundation/messaging/CzCommand.h"

#include <array>
#include <cstdint>

namespace crest {

// 12 varints: up to 6 cards as (suit, value), then (0, 0) pairs.
class CrestCardArray {
public:
    static constexpr uint32_t kCards = 6;
    // The list must hold at most kCards cards.
    static void write(NzFoundation::CzByteStream& stream, const CardList& cards);
    // Pairs whose suit is 0 are skipped.
    static bool read(NzFoundation::CzReadCursor& stream, CardList& cards);
};

class CrestUserCommand : public NzMessaging::CzCommand {
public:
    uint32_t m_userId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

class CrestCardsCommand : public NzMessaging::CzCommand {
public:
    uint32_t m_userId = 0;
    CardList m_cards;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Server: the deal, six cards to each of table seats 0, 1, 2.
class CgCrestStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCrestStart, NzMessaging::CzCommand)
public:
    std::array<uint32_t, 3> m_userIds{};
    std::array<CardList, 3> m_hands{};

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Both ways: a call (CrestCall values). The server's notice of a shown call
// (摊, 摊报) carries the caller's hand behind the two fields, since the hand
// lies open from then on; senders that show nothing write no array and
// readers that do not know it skip it.
class CgCrestCall : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCrestCall, NzMessaging::CzCommand)
public:
    uint32_t m_userId = 0;
    uint32_t m_call = 0;
    CardList m_shownHand;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Both ways: automatic play on (1) or off (0).
class CgCrestEntrust : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCrestEntrust, NzMessaging::CzCommand)
public:
    uint32_t m_userId = 0;
    uint8_t m_entrust = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

// Server: the reconnect snapshot of the whole deal.
class CgCurGameInfo : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgCurGameInfo, NzMessaging::CzCommand)
public:
    CrestGameState m_state;

protected:
    void writeFields(NzFoundation::CzByteStream& stream) const override;
    bool readFields(NzFoundation::CzReadCursor& stream) override;
};

#define CREST_USER_COMMAND(Name)                              \
    class Name : public CrestUserCommand {                    \
        NZ_DECLARE_CLASS(Name, NzMessaging::CzCommand)        \
    };

CREST_USER_COMMAND(CgCrestFirstCall)       // server: who calls first
CREST_USER_COMMAND(CgCrestGiveUpCall)      // a pass in the calling phase
CREST_USER_COMMAND(CgCrestGiveUpCastOff)   // the declarer casts nothing off
CREST_USER_COMMAND(CgCrestChuai)           // a kick (踹)
CREST_USER_COMMAND(CgCrestGiveUpChuai)     // no kick
CREST_USER_COMMAND(CgCrestChuaiBack)       // the declarer's counter-kick (反踹)
CREST_USER_COMMAND(CgCrestGiveUpChuaiBack) // no counter-kick
CREST_USER_COMMAND(CgCrestFirstDiscardID)  // server: who leads the trick play
CREST_USER_COMMAND(CgCrestGiveUpDiscard)   // a pass in the trick play
CREST_USER_COMMAND(CgCrestChiBuZhu)        // server: who receives the subsidy (吃补助)
#undef CREST_USER_COMMAND

// Both ways: the cards the declarer casts off (舍).
class CgCrestCastOffCards : public CrestCardsCommand {
    NZ_DECLARE_CLASS(CgCrestCastOffCards, NzMessaging::CzCommand)
};

// Both ways: a play.
class CgCrestDiscard : public CrestCardsCommand {
    NZ_DECLARE_CLASS(CgCrestDiscard, NzMessaging::CzCommand)
};

// Registers the sixteen Crest commands; calling it again is harmless.
void registerCrestCommands();

}
