/*
 * Pins the byte form of the ladder commands and of the game-state image that CmCurGameInfo
 * carries. Literal byte strings guard the layout of a few commands, while cases() feeds one loop
 * that encodes a filled command, decodes it into a new instance and compares the two. The image
 * tests start from midHand(), turn it into bytes with stateImage(), inspect or spoil words at
 * known offsets and read the result back through LadderImageCodec. The last test asks the shared
 * class registry for an instance by the checksum of each name.
 */
#include "ladder/commands/LadderCommands.h"
#include "ladder/commands/LadderImageCodec.h"

#include "CommandBytes.h"
#include "foundation/core/CzClassRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace ladder {
namespace {

using cmdtest::Bytes;

TEST(LadderCommands, Layouts)
{
    // The second byte counts the bytes after it, here 6 of 8. User id 300 takes two bytes, seven
    // bits at a time with the low bits first: 300 = 2 * 128 + 44, so 44 with the top bit set gives
    // 0xAC, then 0x02. The card goes out suit first, then value.
    CmLadderDiscard discard;
    discard.m_userId = 300;
    discard.m_card = kSevenOfSpades;
    EXPECT_EQ(cmdtest::encode(discard), (Bytes {0xDE, 6, 0, 0, 0xAC, 0x02, kSpades, kSeven}));

    CmLadderFirstDiscard first;
    first.m_userId = 77;
    EXPECT_EQ(cmdtest::encode(first), (Bytes {0xDE, 3, 0, 0, 77}));

    // Unlike the two commands above, this one writes the user id as four fixed bytes, low byte
    // first, so 77 becomes 0x4D 0 0 0.
    CmGameEntrust entrust;
    entrust.m_userId = 77;
    entrust.m_entrust = 1;
    EXPECT_EQ(cmdtest::encode(entrust), (Bytes {0xDE, 7, 0, 0, 0x4D, 0, 0, 0, 1}));

    // A 64-bit amount travels as two numbers, high word before low word: 2^32 + 5 gives 1, then 5.
    CmBaseMoney money;
    money.m_baseMoney = (uint64_t(1) << 32) | 5;
    EXPECT_EQ(cmdtest::encode(money), (Bytes {0xDE, 4, 0, 0, 1, 5}));

    // Four user ids plus four hands of 13 slots with two numbers each: 4 + 4 * 26 = 108.
    CmLadderStart start;
    EXPECT_EQ(cmdtest::fields(cmdtest::encode(start)).size(), 4u + 4 * 26);
    CmCurGameInfo info;
    EXPECT_EQ(cmdtest::fields(cmdtest::encode(info)).size(), LadderImageCodec::kSize);
}

TEST(LadderCommands, StartSkipsEmptyPairs)
{
    // Two cards fill two of the 13 slots of hand 2; reading the hand back must yield just those
    // two, with nothing for the unused slots. Seat 9 does not exist and gives an empty list.
    CmLadderStart start;
    EXPECT_TRUE(start.setHand(2, CardList {CCard(7, 1), CCard(13, 4)}));
    Bytes body = cmdtest::encode(start);
    CmLadderStart got;
    ASSERT_TRUE(cmdtest::decode(body, got));
    EXPECT_EQ(got.hand(2), (CardList {CCard(7, 1), CCard(13, 4)}));
    EXPECT_TRUE(got.hand(0).empty());
    EXPECT_TRUE(got.hand(9).empty());
}

// One row per command: make builds a filled command and same compares two of them. Both work on
// the base class so that one loop can drive every row.
struct Case {
    const char* name;
    std::function<std::unique_ptr<NzMessaging::CzCommand>()> make;
    std::function<bool(const NzMessaging::CzCommand&, const NzMessaging::CzCommand&)> same;
};

// Adapts a getter on the concrete command T to a comparison of two base references. The casts are
// unchecked, so T must be the type that the same row's make creates.
template <class T, class Field>
std::function<bool(const NzMessaging::CzCommand&, const NzMessaging::CzCommand&)> sameBy(Field field)
{
    return [field](const NzMessaging::CzCommand& a, const NzMessaging::CzCommand& b) {
        return field(static_cast<const T&>(a)) == field(static_cast<const T&>(b));
    };
}

std::vector<Case> cases()
{
    return {
        {"CmLadderStart",
         [] {
             auto c = std::make_unique<CmLadderStart>();
             c->m_userIds = {1, 2, 300, 40000};
             for (int s = 0; s < 4; ++s)
                 for (uint32_t v = 1; v <= 13; ++v)
                     c->m_hands[s][v - 1] = CCard(v, static_cast<uint32_t>(s + 1));
             return c;
         },
         sameBy<CmLadderStart>([](const CmLadderStart& c) { return std::make_pair(c.m_userIds, c.m_hands); })},
        {"CmLadderFirstDiscard",
         [] {
             auto c = std::make_unique<CmLadderFirstDiscard>();
             c->m_userId = 123456;
             return c;
         },
         sameBy<CmLadderFirstDiscard>([](const CmLadderFirstDiscard& c) { return c.m_userId; })},
        {"CmLadderDiscard",
         [] {
             auto c = std::make_unique<CmLadderDiscard>();
             c->m_userId = 9;
             c->m_card = CCard(13, 4);
             return c;
         },
         sameBy<CmLadderDiscard>([](const CmLadderDiscard& c) { return std::make_pair(c.m_userId, c.m_card); })},
        {"CmLadderFaceDownCard",
         [] {
             auto c = std::make_unique<CmLadderFaceDownCard>();
             c->m_userId = 9;
             c->m_card = CCard(1, 3);
             return c;
         },
         sameBy<CmLadderFaceDownCard>([](const CmLadderFaceDownCard& c) { return std::make_pair(c.m_userId, c.m_card); })},
        {"CmCurGameInfo",
         [] {
             auto c = std::make_unique<CmCurGameInfo>();
             std::mt19937 rng(4);
             // On the empty board only the seven of spades is playable, so the list handed to
             // applyPlay holds that single card. The face-down move after it gives the image a
             // filled pile as well.
             c->m_state.setSeats(5, 6, 7, 8);
             c->m_state.deal(rng);
             CardList playable;
             c->m_state.findPlayableCard(c->m_state.toPlay, playable);
             c->m_state.applyPlay(c->m_state.toPlay, playable);
             c->m_state.applyFaceDown(c->m_state.toPlay, CardList {c->m_state.players[0].hand[0]});
             return c;
         },
         [](const NzMessaging::CzCommand& a, const NzMessaging::CzCommand& b) {
             // Both states are compared through their images, which covers whatever the image
             // carries. Sizes are compared first because memcmp reads x.size() bytes from both
             // buffers.
             NzFoundation::CzByteStream x, y;
             LadderImageCodec::write(x, static_cast<const CmCurGameInfo&>(a).m_state);
             LadderImageCodec::write(y, static_cast<const CmCurGameInfo&>(b).m_state);
             return x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size()) == 0;
         }},
        {"CmGameEntrust",
         [] {
             auto c = std::make_unique<CmGameEntrust>();
             c->m_userId = 5;
             c->m_entrust = 1;
             return c;
         },
         sameBy<CmGameEntrust>([](const CmGameEntrust& c) { return std::make_pair(c.m_userId, c.m_entrust); })},
        {"CmArrangeInfo",
         [] {
             auto c = std::make_unique<CmArrangeInfo>();
             // The two arrays differ at every index (0 and 1, 1000 and 2, and so on), so swapping
             // them in the encoding would be noticed.
             for (uint32_t i = 0; i < 10; ++i)
                 c->m_first[i] = i * 1000, c->m_second[i] = i + 1;
             return c;
         },
         sameBy<CmArrangeInfo>([](const CmArrangeInfo& c) { return std::make_pair(c.m_first, c.m_second); })},
        {"CmBaseMoney",
         [] {
             auto c = std::make_unique<CmBaseMoney>();
             // Needs more than 32 bits: the high word is 1 and the low word 0x23456789, so losing
             // either half changes the value.
             c->m_baseMoney = 0x123456789ull;
             return c;
         },
         sameBy<CmBaseMoney>([](const CmBaseMoney& c) { return c.m_baseMoney; })},
    };
}

TEST(LadderCommands, RoundTripTruncationAndNewerSenders)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto sent = c.make();
        sent->requestId = 3;
        Bytes body = cmdtest::encode(*sent);
        EXPECT_STREQ(sent->getClassName(), c.name);

        // The new instance comes from the command itself, so the loop needs no concrete type; the
        // unique_ptr owns it from here.
        auto got = std::unique_ptr<NzMessaging::CzCommand>(static_cast<NzMessaging::CzCommand*>(sent->createInstance()));
        ASSERT_TRUE(cmdtest::decode(body, *got));
        EXPECT_TRUE(c.same(*sent, *got));
        EXPECT_EQ(got->requestId, 3u);

        // Without this reset, values left by the first decode could satisfy the comparison even if
        // the second decode stored nothing.
        got->reset();
        ASSERT_TRUE(cmdtest::decode(cmdtest::resize(body, -4), *got));
        EXPECT_TRUE(c.same(*sent, *got));

        // Only the refusal is checked here; what the command holds after a failed decode is left
        // open.
        got->reset();
        EXPECT_FALSE(cmdtest::decode(cmdtest::resize(body, 1), *got));
    }
}

// Copies four bytes in the host's byte order, which works at unaligned offsets too. Nothing checks
// the range: at + 4 must not exceed the size.
uint32_t u32At(const Bytes& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void putU32(Bytes& b, size_t at, uint32_t v)
{
    std::memcpy(b.data() + at, &v, 4);
}

Bytes stateImage(const LadderGameState& g)
{
    NzFoundation::CzByteStream s;
    LadderImageCodec::write(s, g);
    // The bytes are copied out because the stream ends with this function.
    return Bytes(s.data(), s.data() + s.size());
}

// A running hand one move old: the seven of spades lies on the first row and the turn has passed
// on. The fixed seed makes repeated calls agree, which lets tests compare against a second copy.
LadderGameState midHand()
{
    LadderGameState g;
    std::mt19937 rng(9);
    g.setSeats(101, 102, 103, 104);
    g.deal(rng);
    CardList playable;
    g.findPlayableCard(g.toPlay, playable);
    g.applyPlay(g.toPlay, playable);
    return g;
}

// A list is 120 cards of 8 bytes with its count at 960, so 964 bytes. A player is two leading
// words, two lists and three words: 8 + 2 * 964 + 12 = 1948. The rows follow four players at 4 *
// 1948 = 7792, and the closing words follow four rows at 7792 + 4 * 964 = 11648.
constexpr size_t kPlayer = 1948, kList = 964, kRowsAt = 7792, kWordsAt = 11648;

TEST(LadderImage, LayoutOffsets)
{
    LadderGameState g = midHand();
    // Non-default values on two different seats make these words recognisable in the image and
    // prove the stride between players.
    g.players[2].lastAction = 1;
    g.players[3].finishStatus = 2;
    Bytes b = stateImage(g);
    ASSERT_EQ(b.size(), LadderImageCodec::kSize);
    EXPECT_EQ(u32At(b, 0), 0u);
    EXPECT_EQ(u32At(b, kPlayer + 4), 102u);
    EXPECT_EQ(u32At(b, 8 + 960), g.players[0].hand.count());
    EXPECT_EQ(u32At(b, 2 * kPlayer + 1936), 1u);
    EXPECT_EQ(u32At(b, 3 * kPlayer + 1940), 2u);
    // In the image a card is value first, then suit, the reverse of the order in CmLadderDiscard.
    EXPECT_EQ(u32At(b, kRowsAt), kSeven); // the seven of spades opened row 1
    EXPECT_EQ(u32At(b, kRowsAt + 4), kSpades);
    EXPECT_EQ(u32At(b, kRowsAt + 960), 1u);
    EXPECT_EQ(u32At(b, kWordsAt + 4), g.toPlay);
    EXPECT_EQ(u32At(b, kWordsAt + 8), 1u);
    EXPECT_EQ(u32At(b, kWordsAt + 12), LadderGameState::kRunning);
}

TEST(LadderImage, HostileImages)
{
    const Bytes good = stateImage(midHand());
    struct Row {
        const char* name;
        // Each row damages a valid image in place. Lambdas without captures convert to this plain
        // function pointer, so a row can use only constants and the bytes it is given.
        void (*spoil)(Bytes&);
        bool accepted;
    } rows[] = {
        {"class words set", [](Bytes& b) { for (int i = 0; i < 4; ++i) putU32(b, i * kPlayer, 0xFFFFFFFF); }, true},
        {"hand count 121", [](Bytes& b) { putU32(b, 8 + 960, 121); }, false},
        {"face-down count huge", [](Bytes& b) { putU32(b, kPlayer + 8 + kList + 960, 0x80000000); }, false},
        {"row count 121", [](Bytes& b) { putU32(b, kRowsAt + 2 * kList + 960, 121); }, false},
        {"counted card out of range", [](Bytes& b) { putU32(b, 8, 14); }, false},
        {"a hand holds the hidden card", [](Bytes& b) { putU32(b, 8, 0), putU32(b, 12, 1); }, true},
        {"a face-down pile holds the hidden card",
         [](Bytes& b) { putU32(b, kPlayer + 8 + kList + 960, 1), putU32(b, kPlayer + 8 + kList, 0), putU32(b, kPlayer + 8 + kList + 4, 1); },
         true},
        {"a row holds the hidden card", [](Bytes& b) { putU32(b, kRowsAt, 0), putU32(b, kRowsAt + 4, 1); }, false},
        {"deal slots hold anything", [](Bytes& b) { putU32(b, 11664, 99); }, true},
        {"one byte short", [](Bytes& b) { b.pop_back(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new copy per row keeps one row's damage out of the next.
        Bytes bytes = good;
        row.spoil(bytes);
        NzFoundation::CzByteStream s;
        s.writeBytes(bytes.data(), bytes.size());
        LadderGameState g;
        // The marker 42 shows whether read touched the state: a refused image must leave it, an
        // accepted one replaces it with 101 from midHand().
        g.players[0].userId = 42;
        EXPECT_EQ(LadderImageCodec::read(s, g), row.accepted);
        EXPECT_EQ(g.players[0].userId, row.accepted ? 101u : 42u);
    }
}

TEST(LadderImage, UnorderedRowsAreSorted)
{
    LadderGameState g = midHand();
    // Suit 2 belongs in row index 1. Once the row reads 6 7 8, the 5 is next to its low end and
    // playable; taking the first card of the unsorted row as the lowest would give 8.
    g.rows[1] = CardList {CCard(8, 2), CCard(6, 2), CCard(7, 2)};
    Bytes bytes = stateImage(g);
    NzFoundation::CzByteStream s;
    s.writeBytes(bytes.data(), bytes.size());
    LadderGameState back;
    ASSERT_TRUE(LadderImageCodec::read(s, back));
    EXPECT_EQ(back.rows[1], (CardList {CCard(6, 2), CCard(7, 2), CCard(8, 2)}));
    EXPECT_TRUE(back.isPlayable(CCard(5, 2)));
}

TEST(LadderCommands, RegisteredByClassId)
{
    // Registering twice must do no harm, since the registry is one instance shared by the whole
    // process.
    registerLadderCommands();
    registerLadderCommands();
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name : {"CmLadderStart", "CmLadderFirstDiscard", "CmLadderDiscard", "CmLadderFaceDownCard",
             "CmCurGameInfo", "CmGameEntrust", "CmArrangeInfo", "CmSlangMsgCmd", "CmBaseMoney"}) {
        SCOPED_TRACE(name);
        uint32_t id = NzFoundation::classNameCrc(name);
        NzFoundation::CzObject* o = registry.takeInstance(id);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->getClassName(), name);
        // The instance goes back under the same id it was taken with.
        registry.giveBack(id, o);
    }
}

}
}
