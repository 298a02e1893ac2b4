#pragma once
// The landlord game's commands between the client and its game server: the
// deal, the bidding, the landlord's bottom cards, plays and passes, take-over.
// The reconnect snapshot CgCurGameInfo has a header of its own.
//
// Cards travel in fixed arrays of pairs of varints, suit first and value
// second; a pair whose suit is 0 is an empty slot. A pair that is neither empty
// nor a card of the deck makes the read fail. The arrays are taken as far as the
// body goes: slots a short body does not supply stay empty.

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/messaging/CzCommand.h"
#include "lord/rules/CardList.h"

#include <array>
#include <cstdint>

namespace lord {

template <size_t N>
constexpr std::array<CCard, N> emptyCardSlots()
{
    std::array<CCard, N> a{};
    for (CCard& c : a)
        c = CCard::empty();
    return a;
}

// The cards of the non-empty slots, in slot order.
template <size_t N>
CardList cardsOfSlots(const std::array<CCard, N>& slots)
{
    CardList list;
    for (const CCard& c : slots)
        if (c.suit != 0)
            list.add(c);
    return list;
}

// The cards into the slots, the rest empty. False (slots unchanged) when the
// list holds more cards than there are slots.
template <size_t N>
bool fillCardSlots(std::array<CCard, N>& slots, const CardList& cards)
{
    if (cards.count() > N)
        return false;
    slots = emptyCardSlots<N>();
    for (uint32_t i = 0; i < cards.count(); ++i)
        slots[i] = cards[i];
    return true;
}

}

// Server to client, the deal: varint[3] seat user ids; then for seats 0, 1, 2
// in turn 20 card pairs (varint[40]). Seats whose cards a player may not see
// carry placeholder cards.
class CgLordStart : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordStart, NzMessaging::CzCommand)
public:
    static constexpr size_t kSlots = 20;
    using Slots = std::array<lord::CCard, kSlots>;

    uint32_t seatUserIds[3] = {};
    std::array<Slots, 3> seatCards{lord::emptyCardSlots<kSlots>(), lord::emptyCardSlots<kSlots>(),
                                   lord::emptyCardSlots<kSlots>()};

    lord::CardList seatHand(uint32_t seat) const { return lord::cardsOfSlots(seatCards[seat % 3]); }
    bool setSeatHand(uint32_t seat, const lord::CardList& hand) { return lord::fillCardSlots(seatCards[seat % 3], hand); }

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Server to client: u32 user id of the seat that bids first.
class CgLordFirstCallMu : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CgLordFirstCallMu, NzMessaging::CzCommand)
};

// Both ways: u32 bid (1 to 3); u32 user id.
class CgLordCallMu : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordCallMu, NzMessaging::CzCommand)
public:
    uint32_t bid = 0;
    uint32_t userId = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Both ways: u32 user id of the seat that passes the bid.
class CgLordGiveUpCallMu : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CgLordGiveUpCallMu, NzMessaging::CzCommand)
};

// Server to client: u32 landlord's user id; the three bottom cards (varint[6]).
class CgLordDecideLord : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordDecideLord, NzMessaging::CzCommand)
public:
    uint32_t landlordId = 0;
    std::array<lord::CCard, 3> bottomCards = lord::emptyCardSlots<3>();

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Both ways, a play: u32 user id; 20 card pairs (varint[40]), the cards first.
class CgLordDiscard : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordDiscard, NzMessaging::CzCommand)
public:
    static constexpr size_t kSlots = 20;

    uint32_t userId = 0;
    std::array<lord::CCard, kSlots> cards = lord::emptyCardSlots<kSlots>();

    lord::CardList play() const { return lord::cardsOfSlots(cards); }
    bool setPlay(const lord::CardList& play) { return lord::fillCardSlots(cards, play); }

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registered, never sent: varint value.
class CgLordResult : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordResult, NzMessaging::CzCommand)
public:
    uint32_t value = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override { s.writeVarint(value); }
    bool readFields(NzFoundation::CzReadCursor& s) override { return s.readVarint(value); }
};

// Both ways: u32 user id of the seat that passes in play.
class CgLordGiveUpDiscard : public CmUserIdLayout {
    NZ_DECLARE_CLASS(CgLordGiveUpDiscard, NzMessaging::CzCommand)
};

// Both ways, take-over: u32 user id; u8 on (1) or off (0).
class CgLordEntrust : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CgLordEntrust, NzMessaging::CzCommand)
public:
    uint32_t userId = 0;
    uint8_t on = 0;

protected:
    void writeFields(NzFoundation::CzByteStream& s) const override;
    bool readFields(NzFoundation::CzReadCursor& s) override;
};

// Registers the landlord commands, the snapshot included, and the shared
// card-game commands. Safe to call more than once.
void registerLordCommands();
