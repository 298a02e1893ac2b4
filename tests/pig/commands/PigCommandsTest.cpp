/*
 * Pins the wire format of the pig commands and checks that they survive writing and reading. The
 * layout tests compare encoded commands with bytes spelled out by hand, while cases() feeds one
 * loop that encodes, decodes and compares a filled instance of each class. The remaining tests
 * cover an overfull card array, impossible cards and the registry that turns a class id into an
 * object.
 */
#include "pig/commands/PigCommands.h"

#include "CommandBytes.h"
#include "foundation/core/CzClassRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pig {
namespace {

using cmdtest::Bytes;

CardList hand(std::initializer_list<CCard> cards)
{
    return CardList(cards);
}

// The number after 0xDE is the length of the fields plus 2: 4 bytes of user id and 60 of cards
// give 66. A pass still sends its whole card area, as zeros.
TEST(PigCommands, ShowPassLayout)
{
    CgGameShow pass;
    pass.m_userId = 77;
    Bytes expected = {0xDE, 66, 0, 0, 0x4D, 0, 0, 0};
    expected.resize(expected.size() + 60, 0);
    EXPECT_EQ(cmdtest::encode(pass), expected);
}

// Integers go low byte first, so 300 (0x12C) becomes 2C 01 00 00. A card is suit then value, the
// reverse of CCard's constructor; the 29 unused slots are the 58 zeros.
TEST(PigCommands, DiscardLayout)
{
    CgGameDiscard discard;
    discard.m_userId = 300;
    discard.m_cards.assign(hand({kPig}));
    Bytes f = cmdtest::fields(cmdtest::encode(discard));
    ASSERT_EQ(f.size(), 64u);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 6), (Bytes {0x2C, 0x01, 0, 0, kSpades, kQueen}));
    EXPECT_EQ(Bytes(f.begin() + 6, f.end()), Bytes(58, 0));
}

TEST(PigCommands, SmallLayouts)
{
    CgGameEntrust entrust;
    entrust.m_userId = 77;
    entrust.m_entrust = 1;
    EXPECT_EQ(cmdtest::encode(entrust), (Bytes {0xDE, 7, 0, 0, 0x4D, 0, 0, 0, 1}));
    CgGameFirstDiscardPlayer first;
    first.setUserId(77);
    EXPECT_EQ(cmdtest::encode(first), (Bytes {0xDE, 6, 0, 0, 0x4D, 0, 0, 0}));
}

TEST(PigCommands, CardArrayHoldsThirtyCards)
{
    CardList many;
    // One card too many: i = 30 gives the 6 of suit 3.
    for (uint32_t i = 0; i < 31; ++i)
        many.add(CCard(2 + i % 13, 1 + i / 13));
    CardArray array;
    // False reports the overflow, yet 30 cards are kept. The next assign replaces them instead of
    // appending.
    EXPECT_FALSE(array.assign(many));
    EXPECT_EQ(array.cards().count(), 30u);
    EXPECT_TRUE(array.assign(hand({kPig, kSheep})));
    EXPECT_EQ(array.cards(), hand({kPig, kSheep}));
}

// One filled instance of each class, its decoded copy compared field by field.
struct Case {
    const char* name;
    std::function<std::unique_ptr<NzMessaging::CzCommand>()> make;
    // Takes the sent and the decoded command; both must be of the named class, since the casts
    // inside are unchecked.
    std::function<bool(const NzMessaging::CzCommand&, const NzMessaging::CzCommand&)> same;
};

template <class T>
bool sameCards(const NzMessaging::CzCommand& a, const NzMessaging::CzCommand& b)
{
    auto& x = static_cast<const T&>(a);
    auto& y = static_cast<const T&>(b);
    return x.m_userId == y.m_userId && x.m_cards == y.m_cards;
}

// A new command class needs a row here and its name in the registry test's list; neither follows
// from the other.
std::vector<Case> cases()
{
    return {
        {"CgGameStart",
         [] {
             auto c = std::make_unique<CgGameStart>();
             c->m_ruleMode = 1;
             // 300 needs two bytes and 70000 three, so an id cut to 8 or 16 bits would not compare
             // equal.
             c->m_userIds = {11, 22, 300, 70000};
             // The first card runs from 2 to 5 with the seat, so exchanged hands are noticed.
             for (int s = 0; s < 4; ++s)
                 c->m_hands[s].assign(hand({CCard(2 + s, 1), CCard(14, 2), kPig}));
             return c;
         },
         [](auto& a, auto& b) {
             auto& x = static_cast<const CgGameStart&>(a);
             auto& y = static_cast<const CgGameStart&>(b);
             return x.m_ruleMode == y.m_ruleMode && x.m_userIds == y.m_userIds && x.m_hands == y.m_hands;
         }},
        {"CgGameShow",
         [] {
             auto c = std::make_unique<CgGameShow>();
             c->m_userId = 22;
             c->m_cards.assign(hand({kPig, kHeartAce}));
             return c;
         },
         sameCards<CgGameShow>},
        {"CgGameDiscard",
         [] {
             auto c = std::make_unique<CgGameDiscard>();
             c->m_userId = 22;
             c->m_cards.assign(hand({kClubTwo}));
             return c;
         },
         sameCards<CgGameDiscard>},
        {"CgGameFirstDiscardPlayer",
         [] {
             auto c = std::make_unique<CgGameFirstDiscardPlayer>();
             c->setUserId(123456);
             return c;
         },
         [](auto& a, auto& b) {
             return static_cast<const CgGameFirstDiscardPlayer&>(a).userId()
                 == static_cast<const CgGameFirstDiscardPlayer&>(b).userId();
         }},
        {"CgGameTurnMaxPlayer",
         [] {
             auto c = std::make_unique<CgGameTurnMaxPlayer>();
             c->setUserId(9);
             return c;
         },
         [](auto& a, auto& b) {
             return static_cast<const CgGameTurnMaxPlayer&>(a).userId()
                 == static_cast<const CgGameTurnMaxPlayer&>(b).userId();
         }},
        {"CgGameEntrust",
         [] {
             auto c = std::make_unique<CgGameEntrust>();
             c->m_userId = 5;
             c->m_entrust = 1;
             return c;
         },
         [](auto& a, auto& b) {
             auto& x = static_cast<const CgGameEntrust&>(a);
             auto& y = static_cast<const CgGameEntrust&>(b);
             return x.m_userId == y.m_userId && x.m_entrust == y.m_entrust;
         }},
        {"CgCurGameInfo",
         [] {
             auto c = std::make_unique<CgCurGameInfo>();
             c->m_ruleMode = 1;
             // Both images travel whatever m_ruleMode says. Their seats differ, 1 to 4 and 5 to 8,
             // so one read in place of the other is noticed.
             c->m_oneDeckImage.setSeats(1, 2, 3, 4);
             c->m_oneDeckImage.seats[2].hand = hand({kPig, kSheep});
             c->m_twoDeckImage.setSeats(5, 6, 7, 8);
             c->m_twoDeckImage.buildDeck();
             c->m_twoDeckImage.phase = CGameAL::kPlaying;
             return c;
         },
         [](auto& a, auto& b) {
             auto& x = static_cast<const CgCurGameInfo&>(a);
             auto& y = static_cast<const CgCurGameInfo&>(b);
             return x.m_ruleMode == y.m_ruleMode && x.m_oneDeckImage.seats[2].hand == y.m_oneDeckImage.seats[2].hand
                 && x.m_twoDeckImage.seats[3].userId == y.m_twoDeckImage.seats[3].userId
                 && x.m_twoDeckImage.deck2 == y.m_twoDeckImage.deck2
                 && x.m_twoDeckImage.phase == y.m_twoDeckImage.phase;
         }},
    };
}

TEST(PigCommands, RoundTripTruncationAndNewerSenders)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto sent = c.make();
        sent->requestId = 3;
        sent->sourceId = 4;
        Bytes body = cmdtest::encode(*sent);
        EXPECT_STREQ(sent->getClassName(), c.name);
        EXPECT_EQ(sent->getClassId(), NzFoundation::classNameCrc(c.name));

        // The command creates its own empty sibling, so the loop needs no concrete type.
        auto got = std::unique_ptr<NzMessaging::CzCommand>(static_cast<NzMessaging::CzCommand*>(sent->createInstance()));
        ASSERT_TRUE(cmdtest::decode(body, *got));
        EXPECT_TRUE(c.same(*sent, *got));
        EXPECT_EQ(got->requestId, 3u);
        EXPECT_EQ(got->sourceId, 4u);

        // The negative cut makes the body five bytes longer: a newer sender may append fields, and
        // the reader must ignore them. The reset keeps values of the previous read from satisfying
        // the comparison.
        got->reset();
        ASSERT_TRUE(cmdtest::decode(cmdtest::resize(body, -5), *got));
        EXPECT_TRUE(c.same(*sent, *got));

        // Even one missing byte fails the read, so the last field is never optional.
        for (int cut : {1, 2}) {
            got->reset();
            EXPECT_FALSE(cmdtest::decode(cmdtest::resize(body, cut), *got)) << "cut " << cut;
        }
    }
}

TEST(PigCommands, CardsThatAreNoCardsFailTheRead)
{
    CgGameDiscard d;
    d.m_userId = 1;
    Bytes body = cmdtest::encode(d);
    // The 30 card slots end the body, so counting back 60 bytes finds the first suit without
    // knowing the header's length.
    size_t at = body.size() - 60; // first pair
    body[at] = 5;                 // suit 5
    body[at + 1] = 3;
    EXPECT_FALSE(cmdtest::decode(body, d));
    // The 3 stays in the value byte: suit 0 alone makes the slot empty.
    body[at] = 0; // no suit: an empty slot, skipped
    EXPECT_TRUE(cmdtest::decode(body, d));
    EXPECT_TRUE(d.m_cards.cards().empty());
}

TEST(PigCommands, RegisteredByClassId)
{
    // The second call checks that registering again does no harm.
    registerPigCommands();
    registerPigCommands();
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name : {"CgGameStart", "CgGameShow", "CgGameFirstDiscardPlayer", "CgGameDiscard",
             "CgGameTurnMaxPlayer", "CgGameEntrust", "CgCurGameInfo"}) {
        SCOPED_TRACE(name);
        uint32_t id = NzFoundation::classNameCrc(name);
        NzFoundation::CzObject* o = registry.takeInstance(id);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->getClassName(), name);
        // Taken objects go back under the id they were taken with.
        registry.giveBack(id, o);
    }
}

}
}
