/*
 * Checks the mahjong commands' byte layout, defaults, registration and dispatch. The table from
 * layoutRows pairs filled commands with their expected field bytes, and two tests walk it: one
 * encodes, compares and decodes back, the other shortens and lengthens the same bytes. Both decode
 * into a new instance from freshOf, so values left in the filled command cannot hide a field that
 * was not read. Separate tests take refused counts and tile codes, commands without fields, and
 * the forwarding of run to an installed handler. The fixture registers the classes first, which
 * the lookups by class id depend on.
 */
#include "pavilion/commands/MahjongCommands.h"

#include "foundation/core/CzClassRegistry.h"
#include "pavilion/commands/IgMjCommandHandler.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"

#include "CommandBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <memory>
#include <string>

namespace {

using NzFoundation::CzByteStream;
using NzMessaging::CzCommand;
using cmdtest::Bytes;
using CommandPtr = std::unique_ptr<CzCommand>;

// Goes through the command's runtime class, so a test holding only a CzCommand gets the same
// concrete type at its defaults. The caller owns the result; it is not handed back to the registry
// as an instance from takeInstance is.
CommandPtr freshOf(const CzCommand& c)
{
    return CommandPtr(static_cast<CzCommand*>(c.getRuntimeClass()->factory()));
}

// Decodes and expects the reader at the end of the body, whatever the result.
bool decode(CzCommand& c, const Bytes& body)
{
    uint32_t pos = 0;
    const bool ok = cmdtest::decode(body, c, &pos);
    // A non-fatal check, so the result still reaches the caller. It applies to refused bodies too:
    // a decoder that stops at a bad count must still leave the position at the end.
    EXPECT_EQ(pos, body.size());
    return ok;
}

// The remainder keeps the codes within 0 to 8, which the decoders accept as tiles; 9 is already
// refused. For n = 14 the bytes are 0 to 8 and then 0 to 4.
Bytes tilesBytes(size_t n)
{
    Bytes b;
    for (size_t i = 0; i < n; ++i)
        b.push_back(uint8_t(i % 9));
    return b;
}

// The left side is taken by value, so the bytes are appended to a copy and shared pieces such as
// the header stay unchanged for the next row.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// T has to be named by the caller, because it cannot be deduced from a lambda through
// std::function. Naming it also fixes what auto& means in the rows' lambdas.
template <class T>
CommandPtr make(std::function<void(T&)> fill)
{
    auto c = std::make_unique<T>();
    fill(*c);
    return c;
}

// The command is built by a function so that each test gets its own instance. The fields are the
// bare field bytes; cmdtest::body turns them into the whole body that encode is compared with.
struct LayoutRow {
    const char* name;
    std::function<CommandPtr()> make;
    Bytes fields;
};

std::vector<LayoutRow> layoutRows()
{
    // Twelve bytes: the host id 9 in four bytes, lowest first, four seat ids of one byte each
    // because they are small, then the wind code 1 and the hand number 7 in two bytes each. The
    // refusal rows use twelve zeros in its place.
    const Bytes header = {9, 0, 0, 0, 1, 2, 3, 4, 1, 0, 7, 0};
    const Bytes dice = {1, 2, 3, 4, 5, 6, 7};
    auto fillHeader = [](CgMjSetHeader& h) {
        h.m_hostId = 9;
        for (uint32_t i = 0; i < 4; ++i)
            h.m_seatUserIds[i] = i + 1;
        h.m_windCode = 1;
        h.m_handNumber = 7;
    };
    // The values 1 to 7 are all different, so two swapped fields would show in the bytes. The
    // order is the four dice, both wildcards, then m_dice3.
    auto fillDice = [](CgMjDiceAndWildcards& d) {
        for (uint8_t i = 0; i < 4; ++i)
            d.m_dice[i] = uint8_t(i + 1);
        d.m_wildCard1 = 5;
        d.m_wildCard2 = 6;
        d.m_dice3 = 7;
    };
    // Fixed-width numbers are written lowest byte first: 0x0507 becomes 07 05. Seat ids take seven
    // bits per byte, lowest first, with the high bit set while more follow: 300 is 2 * 128 + 44,
    // so it becomes AC 02. The unset seat in CmArrangeInfoOp still takes its byte, 0.
    return {
        {"CmPlayOneCard", [] { return make<CmPlayOneCard>([](auto& c) { c.m_card = 14; }); }, {14}},
        {"CmHidenGangCmd", [] { return make<CmHidenGangCmd>([](auto& c) { c.m_card = 30; }); }, {30}},
        {"CmMJGameSuccess", [] { return make<CmMJGameSuccess>([](auto& c) { c.m_ruleId = 0x0507; }); }, {0x07, 0x05}},
        {"CmArrangeInfoOp",
         [] { return make<CmArrangeInfoOp>([](auto& c) { c.m_seatUserIds[0] = 1, c.m_seatUserIds[1] = 300, c.m_seatUserIds[3] = 5; }); },
         {1, 0xAC, 0x02, 0, 5}},
        {"CmWaitVerifyRequest", [] { return make<CmWaitVerifyRequest>([](auto& c) { c.m_expireSec = 15; }); }, {15, 0}},
        {"CmVerifyInfo", [] { return make<CmVerifyInfo>([](auto& c) { c.m_value = 0x01020304; }); }, {4, 3, 2, 1}},
        {"CmMjWinRuleLimit",
         [] {
             return make<CmMjWinRuleLimit>([](auto& c) {
                 c.m_minMultiplier = 2;
                 // The ids are first filled with the largest value, then two are set. 0 and 7 take
                 // one byte each; 0xFFFFFFFF takes five, four bytes of seven bits and a last one,
                 // 0F, with the remaining four. The eight untouched ids thus add 40 bytes.
                 for (auto& id : c.m_ruleIds)
                     id = 0xFFFFFFFF;
                 c.m_ruleIds[0] = 0;
                 c.m_ruleIds[1] = 7;
             });
         },
         Bytes{2, 0, 0, 0, 0, 7} + [] {
             Bytes b;
             for (int i = 0; i < 8; ++i)
                 b = b + Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
             return b;
         }()},
        {"CmMJDoubleWeightBegin",
         [] { return make<CmMJDoubleWeightBegin>([](auto& c) { c.m_hostId = 9, c.m_windCode = 2, c.m_timeOutSec = 20; }); },
         {9, 0, 0, 0, 2, 0, 20, 0}},
        {"CmMJDoubleWeightOp",
         [] { return make<CmMJDoubleWeightOp>([](auto& c) { c.m_playerId = 9, c.m_doubleWeightType = 1, c.m_canContinue = 1; }); },
         {9, 0, 0, 0, 1, 1}},
        {"CmShootDiceOp", [] { return make<CmShootDiceOp>([](auto& c) { c.m_dice[0] = 1, c.m_dice[1] = 2, c.m_dice[2] = 3, c.m_dice[3] = 4; }); },
         {1, 2, 3, 4}},
        {"CmWildCardOp", [] { return make<CmWildCardOp>([](auto& c) { c.m_wildCard1 = 5, c.m_wildCard2 = 255, c.m_dice3 = 7; }); },
         {5, 255, 7}},
        {"CmDeliverCardsOp",
         [] {
             return make<CmDeliverCardsOp>([](auto& c) {
                 // The count decides how many tiles are written: with 3, the body ends after the
                 // codes 0, 1 and 2, and the other places of the array are left out.
                 c.m_hostId = 9, c.m_cardCount = 3, c.m_timeOut = 15;
                 c.m_cards[0] = 0, c.m_cards[1] = 1, c.m_cards[2] = 2;
             });
         },
         {9, 0, 0, 0, 3, 15, 0, 0, 1, 2}},
        {"CmDeliverOneCard", [] { return make<CmDeliverOneCard>([](auto& c) { c.m_card = 33, c.m_timeOut = 10; }); }, {33, 10, 0}},
        {"CmDeliverOneCardToUser", [] { return make<CmDeliverOneCardToUser>([](auto& c) { c.m_value = 9; }); }, {9, 0, 0, 0}},
        {"CmPlayOneCardOp", [] { return make<CmPlayOneCardOp>([](auto& c) { c.m_card = 14, c.m_userId = 9; }); }, {14, 9, 0, 0, 0}},
        {"CmChooseRuleFired", [] { return make<CmChooseRuleFired>([](auto& c) { c.m_card = 14, c.m_timeOut = 8, c.m_ruleType = 2; }); },
         {14, 8, 0, 2, 0}},
        {"CmCardPengOp", [] { return make<CmCardPengOp>([](auto& c) { c.m_card = 14, c.m_userId = 9, c.m_timeOut = 12; }); },
         {14, 9, 0, 0, 0, 12, 0}},
        {"CmHidenGangCmdOp", [] { return make<CmHidenGangCmdOp>([](auto& c) { c.m_newCard = 3, c.m_expireSec = 15, c.m_gangCard = 30; }); },
         {3, 15, 0, 30}},
        {"CmOneVisibleCardGangCmd", [] { return make<CmOneVisibleCardGangCmd>([](auto& c) { c.m_playerId = 9, c.m_cardValue = 30; }); },
         {9, 0, 0, 0, 30}},
        {"CmFailToSuccessFlag", [] { return make<CmFailToSuccessFlag>([](auto& c) { c.m_value = 9; }); }, {9, 0, 0, 0}},
        {"CmMJGameSuccessOp", [] { return make<CmMJGameSuccessOp>([](auto& c) { c.m_ruleId = 0x0507, c.m_winerId = 9, c.m_appendFlag = 2; }); },
         {7, 5, 9, 0, 0, 0, 2}},
        {"CmMJShowOthersCards",
         [] {
             return make<CmMJShowOthersCards>([](auto& c) {
                 // The 42 tiles follow the three ids with no count in front, so the reader relies
                 // on that fixed number.
                 c.m_userIds[0] = 1, c.m_userIds[1] = 2, c.m_userIds[2] = 3;
                 for (size_t i = 0; i < 42; ++i)
                     c.m_cards[i] = uint8_t(i % 9);
             });
         },
         Bytes{1, 2, 3} + tilesBytes(42)},
        {"CmGameRecordList",
         [] {
             return make<CmGameRecordList>([](auto& c) {
                 c.m_handNumber = 5;
                 c.m_playerIds = {1, 2};
                 // Two players and two descriptions make 2 * 2 = 4 values, so the lists must agree
                 // in size. Each value is written as its upper 32 bits and then its lower 32, both
                 // in the seven-bit form: 10 is 0, 10, while -10 is FF FF FF FF 0F followed by F6
                 // FF FF FF 0F.
                 c.m_values = {10, -10, 0, 0};
                 c.m_descriptions = {NzFoundation::CzString(u"胡"), NzFoundation::CzString(u"x")};
             });
         },
         {2, 0, 2, 5, 0, 0, 1, 2, 0, 10, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xF6, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0, 3, 0xE8, 0x83, 0xA1, 1, 'x'}},
        {"CmRequestTakeOverOp", [] { return make<CmRequestTakeOverOp>([](auto& c) { c.m_result = 1; }); }, {1}},
        {"CmReleaseTakeOverOp", [] { return make<CmReleaseTakeOverOp>([](auto& c) { c.m_result = 3; }); }, {3}},
        {"CmRetrieveHistoryRecordListOp",
         [] {
             return make<CmRetrieveHistoryRecordListOp>([](auto& c) {
                 c.m_playerIds = {1, 2};
                 // One payoff for each player in the single row. The upper half comes first here
                 // too, so 5 is written as 0, 5 and -5 as two five-byte groups, the second
                 // starting with FB.
                 c.m_payoffs = {5, -5};
                 c.m_handNumbers = {3};
             });
         },
         {1, 0, 2, 1, 2, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFB, 0xFF, 0xFF, 0xFF, 0x0F, 3, 0}},
        {"CmSlangMsgCmdOp",
         [] { return make<CmSlangMsgCmdOp>([](auto& c) { c.m_kind = 1, c.m_index = 2, c.m_userId = 300, c.m_text = NzFoundation::CzString("hi"); }); },
         {1, 2, 0xAC, 0x02, 2, 'h', 'i'}},
        {"CmQuitGameOp", [] { return make<CmQuitGameOp>([](auto& c) { c.m_value = 9; }); }, {9, 0, 0, 0}},
        {"CmReconnectOp", [] { return make<CmReconnectOp>([](auto& c) { c.m_reconnectResult = 0, c.m_takeOverState = 1, c.m_currentState = 2; }); },
         {0, 1, 2}},
        {"CmRetrieveShowResultMJSetInfoOp", [=] { return make<CmRetrieveShowResultMJSetInfoOp>([=](auto& c) { fillHeader(c.m_header); }); },
         header},
        {"CmRetrieveMJSetInfoWhenDoubleWeightOp",
         [=] {
             return make<CmRetrieveMJSetInfoWhenDoubleWeightOp>([=](auto& c) {
                 c.m_timeOutSec = 20;
                 fillHeader(c.m_header);
                 fillDice(c.m_dice);
                 for (size_t i = 0; i < 14; ++i)
                     c.m_cards[i] = uint8_t(i % 9);
             });
         },
         Bytes{20, 0} + header + dice + tilesBytes(14)},
        {"CmRetrieveCurrMJSetInfoOp",
         [=] {
             return make<CmRetrieveCurrMJSetInfoOp>([=](auto& c) {
                 fillHeader(c.m_header);
                 fillDice(c.m_dice);
                 // 255 is accepted here as no tile, although a discard request carrying it is
                 // refused.
                 c.m_lastCard = 255;
                 for (size_t i = 0; i < 14; ++i)
                     c.m_cards[i] = uint8_t(i % 9);
                 // The 32 bytes are 16 pairs. Each is first set to 3, 255, and then the first pair
                 // becomes 0, 33, which leaves the 15 equal pairs the expected bytes repeat.
                 for (size_t i = 0; i < 32; i += 2)
                     c.m_sets[i] = 3, c.m_sets[i + 1] = 255;
                 c.m_sets[0] = 0, c.m_sets[1] = 33;
                 c.m_currentPlayerId = 2;
                 c.m_takenFromStart = 60, c.m_takenFromEnd = 3, c.m_failToSuccessFlags = 4;
                 // Each of the four seats writes its own length before its tiles, so seats 1 and
                 // 3, left empty, still take one zero byte: 2, 0, 1, then 0, then 1, 2, then 0.
                 c.m_discards[0] = {0, 1};
                 c.m_discards[2] = {2};
             });
         },
         header + dice + Bytes{255} + tilesBytes(14) + Bytes{0, 33} + [] {
             Bytes b;
             for (int i = 0; i < 15; ++i)
                 b = b + Bytes{3, 255};
             return b;
         }() + Bytes{2, 0, 0, 0, 60, 3, 4} + Bytes{2, 0, 1, 0, 1, 2, 0}},
    };
}

class MahjongCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerMahjongCommands(); }
};

TEST_F(MahjongCommands, encodeByteExactlyAndDecodeBack)
{
    for (const LayoutRow& r : layoutRows()) {
        SCOPED_TRACE(r.name);
        CommandPtr c = r.make();
        EXPECT_STREQ(c->getClassName(), r.name);
        Bytes body = cmdtest::encode(*c);
        // The comparison with hand-written bytes comes before the round trip, since an encoder and
        // decoder that share the same mistake would still agree with each other. Comparing encoded
        // bytes again at the end avoids an equality test for each class.
        EXPECT_EQ(body, cmdtest::body(r.fields));
        CommandPtr back = freshOf(*c);
        EXPECT_TRUE(decode(*back, body));
        EXPECT_EQ(cmdtest::encode(*back), body);
    }
}

TEST_F(MahjongCommands, truncatedBodiesFailAndLongerOnesAreSkipped)
{
    for (const LayoutRow& r : layoutRows()) {
        SCOPED_TRACE(r.name);
        CommandPtr c = r.make();
        // Dropping one byte leaves the last field incomplete. A row must have at least one field
        // byte for this, so commands without fields are kept out of the table and have their own
        // test.
        Bytes shorter(r.fields.begin(), r.fields.end() - 1);
        EXPECT_FALSE(decode(*freshOf(*c), cmdtest::body(shorter)));

        CommandPtr back = freshOf(*c);
        // The three extra bytes must be passed over without changing a field, which encoding again
        // shows.
        EXPECT_TRUE(decode(*back, cmdtest::body(r.fields + Bytes{0xAA, 0xBB, 0xCC})));
        EXPECT_EQ(cmdtest::encode(*back), cmdtest::body(r.fields));
    }
}

TEST_F(MahjongCommands, refusesHostileCountsAndCodes)
{
    struct Row {
        const char* name;
        std::function<CommandPtr()> make;
        Bytes fields;
    };
    // The parentheses matter: they ask for n bytes of value 0, where braces would be read as a
    // list of two elements.
    auto zeros = [](size_t n) { return Bytes(n, 0); };
    // Most bodies hold as many bytes as their counts announce, so the refusal comes from the value
    // and not from running out of data: 31 zeros are 31 valid tiles, yet a deal stops at 30. The
    // codes are not one unbroken range either, since 29 is refused while 30 is accepted, so a
    // check against an upper bound alone would not do.
    const Row rows[] = {
        {"a deal of 31 tiles", [] { return CommandPtr(new CmDeliverCardsOp); }, Bytes{9, 0, 0, 0, 31, 15, 0} + zeros(31)},
        {"a deal of 255 tiles", [] { return CommandPtr(new CmDeliverCardsOp); }, Bytes{9, 0, 0, 0, 255, 15, 0} + zeros(255)},
        {"a dealt code that is no tile", [] { return CommandPtr(new CmDeliverCardsOp); }, Bytes{9, 0, 0, 0, 2, 15, 0, 3, 40}},
        {"65 result rows", [] { return CommandPtr(new CmGameRecordList); }, Bytes{65, 0, 0, 0, 0, 0} + zeros(65)},
        {"5 result players", [] { return CommandPtr(new CmGameRecordList); }, Bytes{0, 0, 5, 0, 0, 0} + zeros(5)},
        {"65535 history rows", [] { return CommandPtr(new CmRetrieveHistoryRecordListOp); }, Bytes{0xFF, 0xFF, 1, 1} + zeros(64)},
        {"5 history players", [] { return CommandPtr(new CmRetrieveHistoryRecordListOp); }, Bytes{0, 0, 5} + zeros(5)},
        {"a discard list of 25",
         [] { return CommandPtr(new CmRetrieveCurrMJSetInfoOp); },
         zeros(12) + Bytes{1, 2, 3, 4, 5, 6, 7} + Bytes{255} + tilesBytes(14) + zeros(32) + zeros(7) + Bytes{25} + zeros(25) + zeros(3)},
        {"a discard of code 19",
         [] { return CommandPtr(new CmRetrieveCurrMJSetInfoOp); },
         zeros(12) + Bytes{1, 2, 3, 4, 5, 6, 7} + Bytes{255} + tilesBytes(14) + zeros(32) + zeros(7) + Bytes{1, 19} + zeros(3)},
        {"a discard request for code 9", [] { return CommandPtr(new CmPlayOneCard); }, {9}},
        {"a discard request for no tile", [] { return CommandPtr(new CmPlayOneCard); }, {255}},
        {"a concealed kong of code 37", [] { return CommandPtr(new CmHidenGangCmd); }, {37}},
        {"a confirmed discard of code 29", [] { return CommandPtr(new CmPlayOneCardOp); }, {29, 9, 0, 0, 0}},
        {"a wildcard of code 19", [] { return CommandPtr(new CmWildCardOp); }, {19, 5, 3}},
        {"a kong reply without its kong tile", [] { return CommandPtr(new CmVisiblePengGangCmdOp); }, {3, 15, 0, 255}},
        {"an open hand with code 200", [] { return CommandPtr(new CmMJShowOthersCards); }, Bytes{1, 2, 3} + tilesBytes(41) + Bytes{200}},
        {"an own tile of code 9 in a snapshot", [] { return CommandPtr(new CmRetrieveMJSetInfoWhenDoubleWeightOp); },
         Bytes{20, 0} + zeros(12) + Bytes{1, 2, 3, 4, 5, 6, 7} + tilesBytes(13) + Bytes{9}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(decode(*r.make(), cmdtest::body(r.fields)));
    }
}

TEST_F(MahjongCommands, constructionDefaults)
{
    CmDeliverOneCard draw;
    EXPECT_EQ(draw.m_card, 255);
    CmDeliverCardsOp deal;
    EXPECT_EQ(deal.m_cardCount, 0);
    for (uint8_t t : deal.m_cards)
        EXPECT_EQ(t, 255);
    CmGameRecordList list;
    EXPECT_TRUE(list.m_playerIds.empty() && list.m_values.empty() && list.m_descriptions.empty());
    CmRetrieveCurrMJSetInfoOp snapshot;
    EXPECT_EQ(snapshot.m_header.m_hostId, 0u);
    // Unlike the drawn tile above, this starts at 0, which is also a valid tile code, so a new
    // snapshot does not read as having no last tile.
    EXPECT_EQ(snapshot.m_lastCard, 0);

    // A pooled instance comes back at its defaults.
    deal.m_cardCount = 5;
    deal.m_cards[0] = 3;
    deal.reset();
    EXPECT_EQ(deal.m_cardCount, 0);
    EXPECT_EQ(deal.m_cards[0], 255);
}

TEST_F(MahjongCommands, edgeBodies)
{
    // An older sender's draw without its tile: the read fails and the tile stays 255.
    CmDeliverOneCard draw;
    EXPECT_FALSE(decode(draw, cmdtest::body({})));
    EXPECT_EQ(draw.m_card, 255);

    // No rows and no players decode to empty lists.
    CmGameRecordList list;
    EXPECT_TRUE(decode(list, cmdtest::body({0, 0, 0, 3, 0, 0})));
    EXPECT_TRUE(list.m_playerIds.empty() && list.m_values.empty() && list.m_descriptions.empty());
    EXPECT_EQ(list.m_handNumber, 3);

    // Four empty discard lists.
    CmRetrieveCurrMJSetInfoOp snapshot;
    // Seat 1 starts with tiles so that decoding an empty list has something to clear; a decoder
    // that only appended would leave 4 and 5 behind.
    snapshot.m_discards[1] = {4, 5};
    CzByteStream s;
    CmRetrieveCurrMJSetInfoOp().serialize(s);
    Bytes body(s.data(), s.data() + s.size());
    EXPECT_TRUE(decode(snapshot, body));
    for (const auto& seat : snapshot.m_discards)
        EXPECT_TRUE(seat.empty());

    // A deal's count is clipped to its 30 places when written.
    CmDeliverCardsOp deal;
    // Written unclipped, 200 would be refused by the reader, as 31 is. The 30 places still hold
    // their default 255, so this also shows that a deal accepts 255, though it refuses 40.
    deal.m_cardCount = 200;
    Bytes dealt = cmdtest::encode(deal);
    CmDeliverCardsOp back;
    EXPECT_TRUE(decode(back, dealt));
    EXPECT_EQ(back.m_cardCount, 30);
}

TEST_F(MahjongCommands, registeredUnderTheirClassIds)
{
    registerMahjongCommands(); // a second call changes nothing
    const auto& classes = mahjongCommandClasses();
    // A class added to or taken from the list has to change this number as well.
    EXPECT_EQ(classes.size(), 55u);
    // These are the classes derived from CmClientGameCmd. The others in the list, CmClientGameCmd
    // included, must have CzCommand as their direct base.
    const std::set<std::string> underClientGameCmd = {"CmMJDoubleWeight", "CmMJGiveUpDoubleWeight", "CmMJGameSuccess",
                                                      "CmGiveUpCmd",      "CmNoneSuccess",          "CmRetrieveCurrMJSetInfo"};
    auto& registry = NzFoundation::CzClassRegistry::instance();
    // A set drops duplicates, so two names with the same checksum would leave it smaller than the
    // class list at the end.
    std::set<uint32_t> ids;
    for (const NzFoundation::CzRuntimeClass* record : classes) {
        SCOPED_TRACE(record->name);
        // The id is computed from the name, so renaming a class also changes the id it is found
        // under.
        EXPECT_EQ(record->classId, NzFoundation::classNameCrc(record->name));
        EXPECT_EQ(registry.find(record->classId), record);
        ids.insert(record->classId);
        const char* base = underClientGameCmd.count(record->name) ? "CmClientGameCmd" : "CzCommand";
        EXPECT_STREQ(record->base->name, base);
        // The instance is only borrowed, so it goes back once its type has been checked. The null
        // check is fatal because the next lines use the pointer.
        NzFoundation::CzObject* instance = registry.takeInstance(record->classId);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->isKindOf(CzCommand::runtimeClass()));
        EXPECT_STREQ(instance->getClassName(), record->name);
        registry.giveBack(instance);
    }
    EXPECT_EQ(ids.size(), classes.size());
    EXPECT_EQ(NzFoundation::classNameCrc("CmPlayOneCard"), CmPlayOneCard().getClassId());
}

TEST_F(MahjongCommands, fieldlessCommandsHaveEmptyBodies)
{
    // The classes whose layout has no fields, named here rather than picked by
    // the size of what the code under test writes.
    const char* const fieldless[] = {
        "CmClientGameCmd",     "CmVerifyRequest",          "CmCardPeng",
        "CmVisibleCardGangCmd", "CmNoneSuccess",           "CmMJDoubleWeight",
        "CmMJGiveUpDoubleWeight", "CmGiveUpCmd",           "CmRetrieveCurrMJSetInfo",
        "CmRequestTakeOver",   "CmReleaseTakeOver",        "CmRetrieveHistoryRecordList",
        "CmBeginGameProcess",  "CmMJDoubleWeightEnd",      "CmHostFollow",
        "CmNoneSuccessOp",     "CmObligateTakeOver",
    };
    auto& registry = NzFoundation::CzClassRegistry::instance();
    for (const char* name : fieldless) {
        SCOPED_TRACE(name);
        // Finding the class by the checksum of its name lets one loop cover these types, and also
        // shows that each is registered.
        const NzFoundation::CzRuntimeClass* record = registry.find(NzFoundation::classNameCrc(name));
        ASSERT_NE(record, nullptr);
        CommandPtr c(static_cast<CzCommand*>(record->factory()));
        EXPECT_EQ(cmdtest::encode(*c), cmdtest::body({}));
        EXPECT_TRUE(decode(*freshOf(*c), cmdtest::body({})));
        EXPECT_TRUE(decode(*freshOf(*c), cmdtest::body({1, 2, 3}))); // a newer sender's fields are skipped
    }
}

// Overrides two callbacks and leaves the rest to the base class. One returns true and the other
// false, so a test can tell whether run passes the handler's own answer back.
class RecordingHandler : public IgMjCommandHandler {
public:
    bool onPlayOneCardOp(CmPlayOneCardOp& c, const CgMjRunContext& context) override
    {
        seen.push_back("discard " + std::to_string(c.m_card) + " by " + std::to_string(c.m_userId) + " header " +
                       std::to_string(context.userId));
        return true;
    }
    bool onNoneSuccess(CmNoneSuccess&, const CgMjRunContext&) override
    {
        seen.push_back("drawn game asked");
        return false;
    }
    std::vector<std::string> seen;
};

TEST_F(MahjongCommands, runForwardsToTheInstalledHandler)
{
    CmPlayOneCardOp discard;
    discard.m_card = 14;
    discard.m_userId = 9;
    EXPECT_TRUE(discard.run(3, nullptr, nullptr)); // nothing installed

    RecordingHandler handler;
    // The handler is a local object installed by address, so it has to be taken out before the
    // test ends.
    IgMjCommandHandler::install(&handler);
    EXPECT_TRUE(discard.run(3, nullptr, nullptr));
    CmNoneSuccess none;
    EXPECT_FALSE(none.run(3, nullptr, nullptr));
    CmHostFollow follow;
    EXPECT_TRUE(follow.run(3, nullptr, nullptr)); // not overridden
    IgMjCommandHandler::install(nullptr);
    // The same command returned false while the handler was installed; true now shows that it is
    // no longer asked.
    EXPECT_TRUE(none.run(3, nullptr, nullptr));

    // Two entries exactly: the run before installing and the callback that was not overridden
    // leave none. The 3 is the first argument of run, which arrives as the context's user id and
    // stays separate from the 9 in the command.
    EXPECT_EQ(handler.seen, (std::vector<std::string>{"discard 14 by 9 header 3", "drawn game asked"}));
}

}
