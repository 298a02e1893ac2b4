// One hand of the server's rules state: the deal, claims, kongs, wins checked
// with the client's win test, drawn games, refusals and the scores.
#include "pavilion/rules/CgMjGameState.h"
#include "pavilion/rules/CgMjAutoPlayer.h"
#include "pavilion/rules/CgMjHandValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pavilion;

namespace {

// The throws add up to 7 and 7. planDeal() uses them both for its own wall and in the Deal; if the
// two differed, the planned tiles would land in the wrong hands.
constexpr uint8_t kDice[4] = {3, 4, 2, 5};
constexpr uint8_t kThrow3 = 3;

// A wall whose deal gives each seat the listed tiles (the rest in order) and
// whose start delivers `draws` first; the indicator shows `indicator`.
struct WallPlan {
    // A list may be shorter than the seat's share, and the remaining tiles then come from the
    // filler. Entries beyond the share are never placed.
    std::vector<uint8_t> hands[4];
    std::vector<uint8_t> draws;
    uint8_t indicator = 36; // wildcards 36 and 34
};

// Works backwards from the break: a wall formatted with the same dice tells which place each dealt
// tile and each draw comes from, and the planned codes are written there. The indicator, hands and
// draws go first, because the filler takes whatever is left.
CgMjGameState::Deal planDeal(const WallPlan& plan, uint8_t dealer = 0)
{
    CgMjWall wall;
    wall.setDealerSide(0);
    wall.setDice(kDice[0] + kDice[1], kDice[2] + kDice[3]);
    // Only the indicator's place matters here, so code 0 will do; plan.indicator is what gets laid
    // on wildPos().
    wall.setWildcard(0, kThrow3);
    EXPECT_TRUE(wall.format());

    std::array<int, 37> left{};
    // 34 valid codes with four copies each make the 136 tiles; the gap codes get none.
    for (uint8_t c = 0; c < 37; ++c)
        left[c] = CgMjTile::isValid(c) ? 4 : 0;
    std::array<uint8_t, 136> tiles;
    tiles.fill(255);
    auto place = [&](uint8_t at, uint8_t code) {
        // A plan asking for a fifth copy fails the test here. The assertion leaves only the
        // lambda, so the place stays at 255 and the filler takes it.
        ASSERT_GT(left[code], 0) << int(code);
        tiles[at] = code;
        --left[code];
    };
    // The indicator uses up one of the four copies, so at most three of its code can be planned
    // elsewhere.
    place(wall.wildPos(), plan.indicator);
    size_t next[4] = {};
    // seatOfDealtTile() says who receives the i-th of the 53 dealt tiles, and next[] counts how
    // far each seat's list has been used.
    for (uint32_t i = 0; i < 53; ++i) {
        uint8_t seat = CgMjGameState::seatOfDealtTile(i, dealer);
        if (next[seat] < plan.hands[seat].size())
            place(wall.dealtPlaces()[i], plan.hands[seat][next[seat]++]);
    }
    // Drawing from a copy yields the places in draw order and leaves the formatted wall as it was.
    CgMjWall drawn = wall;
    for (uint8_t code : plan.draws)
        place(drawn.takeOne(), code);
    // The rest in code order, avoiding nothing in particular.
    uint8_t code = 0;
    for (uint8_t p = 0; p < 136; ++p) {
        if (tiles[p] != 255)
            continue;
        // The copies left equal the places still empty, so a code with copies remaining is found
        // before the index passes 36.
        while (left[code] == 0)
            ++code;
        tiles[p] = code;
        --left[code];
    }
    // The state receives dice and tiles, not the places worked out above. It has to reach the same
    // break itself for the plan to hold.
    CgMjGameState::Deal deal;
    deal.users = {11, 12, 13, 14};
    deal.dealer = dealer;
    deal.windCode = dealer;
    deal.handNumber = 1;
    deal.wallTiles = tiles;
    std::copy(kDice, kDice + 4, deal.dice);
    deal.throw3 = kThrow3;
    return deal;
}

uint32_t countOf(const CgMjSeat& seat, uint8_t code)
{
    return seat.counts[code];
}

// Dots 1-3, characters 1-3, bamboo 1-3, three east winds, two south winds.
const std::vector<uint8_t> kPlainWin14 = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 30, 30, 31, 31};

}

TEST(MjGameState, TheDealGivesThirteenTilesAndTheDealerFourteen)
{
    CgMjGameState state;
    ASSERT_TRUE(state.deal(planDeal({})));
    EXPECT_EQ(state.phase(), MjPhase::Doubling);
    uint32_t total = 0;
    for (uint8_t s = 0; s < 4; ++s) {
        EXPECT_EQ(state.seat(s).concealedCount(), s == 0 ? 14u : 13u);
        total += state.seat(s).concealedCount();
    }
    // 14 + 3 x 13 = 53.
    EXPECT_EQ(total, 53u);
    EXPECT_EQ(state.wildcard1(), 36);
    EXPECT_EQ(state.wildcard2(), 34);
}

TEST(MjGameState, TheSecondWildcardFollowsTheFirst)
{
    // Each suit wraps on its own (8 to 0, 18 to 10, 28 to 20), and so do the winds 30-33 and the
    // dragons 34-36.
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 1}, {8, 0}, {14, 15}, {18, 10}, {28, 20}, {30, 31}, {33, 30}, {34, 35}, {36, 34}};
    for (auto [first, second] : cases)
        EXPECT_EQ(CgMjGameState::nextTile(first), second) << int(first);
}

TEST(MjGameState, TheLayoutPutsWildcardsFirstAndTheDrawnTileLast)
{
    CgMjSeat seat;
    for (uint8_t c : {1, 25, 3, 5, 30})
        ++seat.counts[c];
    auto tiles = seat.layout(5, 25);
    EXPECT_EQ(std::vector<uint8_t>(tiles.begin(), tiles.begin() + 6), (std::vector<uint8_t>{5, 25, 1, 3, 30, 255}));
    // The drawn 1 leaves its sorted place and moves behind the 30; the wildcards stay in front.
    seat.lastDrawn = 1;
    tiles = seat.layout(5, 25);
    EXPECT_EQ(std::vector<uint8_t>(tiles.begin(), tiles.begin() + 5), (std::vector<uint8_t>{5, 25, 3, 30, 1}));
}

TEST(MjGameState, TheDealerWinsTheDealtHandBeforeTheFirstDiscard)
{
    WallPlan plan;
    plan.hands[0] = kPlainWin14;
    CgMjGameState state;
    ASSERT_TRUE(state.deal(planDeal(plan)));
    // The doubling choices belong to the phase between deal() and startPlay().
    state.setSat(true);
    state.setPulled(1, true);
    state.setPulledAgain(true);
    state.startPlay();
    uint16_t rule = 0;
    ASSERT_EQ(state.win(0, rule), MjMoveError::None);
    // No wildcard held, the dealer's first test: rule 1 with the flag 0x400.
    EXPECT_EQ(rule, 0x0401);
    EXPECT_EQ(CgMjGameState::multiplierOf(rule), 16u);
    // 10 x 16 = 160 a seat; sitting doubles every stake, the pull and the pull
    // back double seat 1's twice more.
    auto scores = state.scores(10);
    // 160 x 2 x 2 x 2 = 1280 for seat 1 and 160 x 2 = 320 for the others; the winner receives the
    // sum, 1920.
    EXPECT_EQ(scores[1], -1280);
    EXPECT_EQ(scores[2], -320);
    EXPECT_EQ(scores[3], -320);
    EXPECT_EQ(scores[0], 1920);
}

TEST(MjGameState, AFalseWinClaimBarsTheSeatAndPlayGoesOn)
{
    CgMjGameState state;
    // An empty plan leaves every hand to the filler, and the test relies on the dealer's not being
    // a win.
    ASSERT_TRUE(state.deal(planDeal({})));
    state.startPlay();
    uint16_t rule = 0;
    EXPECT_EQ(state.win(0, rule), MjMoveError::NotAWin);
    EXPECT_TRUE(state.seat(0).failed);
    // The bar is tested before the hand, so the second claim gets a different answer.
    EXPECT_EQ(state.win(0, rule), MjMoveError::WinBarred);
    EXPECT_EQ(state.phase(), MjPhase::Turn);
    EXPECT_EQ(state.current(), 0);
}

TEST(MjGameState, HostileMovesAreRefusedAndChangeNothing)
{
    WallPlan plan;
    // Four 0s allow a concealed kong later, while the refused moves run against the same hand.
    plan.hands[0] = {0, 0, 0, 0, 1};
    CgMjGameState state;
    ASSERT_TRUE(state.deal(planDeal(plan)));
    uint8_t rep = 0;
    EXPECT_EQ(state.discard(0, 0), MjMoveError::WrongPhase); // still doubling
    state.startPlay();
    struct Case {
        const char* name;
        MjMoveError expected;
        // The lambdas capture the state by reference, so each acts on the live hand. A refusal
        // that changed something would also upset the cases after it.
        std::function<MjMoveError()> move;
    } cases[] = {
        {"out of turn", MjMoveError::NotYourTurn, [&] { return state.discard(1, state.seat(1).lastDrawn); }},
        {"tile not held", MjMoveError::NotHeld, [&] { return state.discard(0, 33); }},
        {"no tile", MjMoveError::NotATile, [&] { return state.discard(0, 9); }},
        {"kong of three", MjMoveError::NotHeld, [&] { return state.concealedKong(0, 1, rep); }},
        {"added kong without a peng", MjMoveError::NotHeld, [&] { return state.addedKong(0, 0, rep); }},
        {"peng without a discard", MjMoveError::WrongPhase, [&] { return state.peng(1); }},
        {"drawn game with tiles left", MjMoveError::WallNotEmpty, [&] { return state.declareDrawn(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held tiles and phase are compared after each refusal, so a partly carried out move would
        // show.
        auto before = state.seat(0).counts;
        EXPECT_EQ(c.move(), c.expected);
        EXPECT_EQ(state.seat(0).counts, before);
        EXPECT_EQ(state.phase(), MjPhase::Turn);
    }
    // The concealed kong the dealer does hold takes a replacement from the end.
    EXPECT_EQ(state.concealedKong(0, 0, rep), MjMoveError::None);
    // All four copies leave the concealed tiles and become a set. The replacement is reported
    // through rep and remembered as the drawn tile.
    EXPECT_EQ(countOf(state.seat(0), 0), 0u);
    EXPECT_EQ(state.seat(0).sets[0].kind, MjSetKind::ConcealedKong);
    EXPECT_EQ(state.seat(0).lastDrawn, rep);
    EXPECT_EQ(state.wall().replacements(), 1u);
}

TEST(MjGameState, ADiscardIsOfferedToTheOneSeatThatCanClaimIt)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> seat2;
        uint8_t discard;
        // Offer 1 is a peng, 2 a peng or a kong, and 0 goes with no claimant.
        uint8_t claimant, offer;
    } cases[] = {
        {"pair: peng", {5, 5}, 5, 2, 1},
        {"three: peng or kong", {5, 5, 5}, 5, 2, 2},
        {"single: nobody", {5}, 5, CgMjGameState::kNoSeat, 0},
        {"a wildcard is not claimed", {36, 36}, 36, CgMjGameState::kNoSeat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallPlan plan;
        plan.hands[0] = {c.discard};
        plan.hands[2] = c.seat2;
        // The other copies stay in the wall.
        size_t held = 1 + c.seat2.size() + (c.discard == plan.indicator ? 1 : 0);
        // Copies not yet accounted for are put into the coming draws; otherwise the filler could
        // deal them to another seat and change who may claim. For the pair, 1 + 2 copies are held
        // and one goes to the draws; for the three, none is left.
        plan.draws.assign(4 - held, c.discard);
        CgMjGameState state;
        ASSERT_TRUE(state.deal(planDeal(plan)));
        state.startPlay();
        ASSERT_EQ(state.discard(0, c.discard), MjMoveError::None);
        EXPECT_EQ(state.claimant(), c.claimant);
        EXPECT_EQ(state.claimOffer(), c.offer);
        if (c.claimant == CgMjGameState::kNoSeat)
            continue;
        // Only the claimant may claim, and a peng is no kong.
        EXPECT_EQ(state.peng(1), MjMoveError::NoClaim);
        uint8_t rep = 0;
        if (c.offer == 1) {
            EXPECT_EQ(state.exposedKong(2, rep), MjMoveError::NoClaim);
        }
        // Where a kong is offered, the claimant may still take the peng. The turn passes to it
        // without a draw, and the claimed tile leaves the discarder's row.
        ASSERT_EQ(state.peng(2), MjMoveError::None);
        EXPECT_EQ(state.current(), 2);
        EXPECT_EQ(state.phase(), MjPhase::Turn);
        EXPECT_TRUE(state.seat(0).discards.empty());
        EXPECT_FALSE(state.winVerdict(2).win); // no win after a peng
    }
}

TEST(MjGameState, ASeatWinsOnItsDrawWithTheClientsRuleWord)
{
    WallPlan plan;
    // Thirteen tiles lacking only a second 31 for the pair, which the plan makes the first draw.
    plan.hands[1] = {0, 1, 2, 10, 11, 12, 20, 21, 22, 30, 30, 30, 31};
    plan.hands[0] = {33};
    plan.draws = {31};
    CgMjGameState state;
    ASSERT_TRUE(state.deal(planDeal(plan)));
    state.startPlay();
    ASSERT_EQ(state.discard(0, 33), MjMoveError::None);
    // 9 is no seat, so the check below proves that drawNext() wrote the value.
    uint8_t seat = 9, tile = 0;
    ASSERT_TRUE(state.drawNext(seat, tile));
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(tile, 31);
    uint16_t rule = 0;
    ASSERT_EQ(state.win(1, rule), MjMoveError::None);
    EXPECT_EQ(rule, 1); // no wildcard held, no first-turn flag for a non-dealer
    auto scores = state.scores(10);
    EXPECT_EQ(scores[1], 60);
    // Only the sum of the three payments is checked: what the winner gains, the others lose.
    EXPECT_EQ(scores[0] + scores[2] + scores[3], -60);
}

TEST(MjGameState, AnEmptyWallEndsTheHandDrawn)
{
    CgMjGameState state;
    ASSERT_TRUE(state.deal(planDeal({})));
    state.startPlay();
    uint8_t seat = 0, tile = 0;
    int draws = 0;
    // One round is a discard, a pass if somebody may claim it, then the next seat's draw. The loop
    // ends when drawNext() finds nothing left to draw.
    for (;;) {
        uint8_t discard = CgMjHandValue::chooseDiscard(state.seat(state.current()).counts, state.wildcard1(), state.wildcard2());
        ASSERT_EQ(state.discard(state.current(), discard), MjMoveError::None);
        if (state.claimant() != CgMjGameState::kNoSeat) {
            // An open claim is answered before the next draw; passing each time keeps sets and
            // kong replacements out of the draw count.
            ASSERT_EQ(state.passClaim(state.claimant()), MjMoveError::None);
        }
        if (!state.drawNext(seat, tile))
            break;
        ++draws;
        // Stops a loop that would never end if the wall did not run out.
        ASSERT_LT(draws, 200);
    }
    // 136 - 53 - 2 - 4 = 77 draws, so with a third throw of 3 six tiles stay undrawn.
    EXPECT_EQ(draws, 136 - 53 - 2 - (2 * kThrow3 - 2));
    EXPECT_EQ(state.phase(), MjPhase::Over);
    // Without a winner nobody pays, whatever the stake.
    EXPECT_EQ(state.winner(), CgMjGameState::kNoSeat);
    for (int64_t s : state.scores(10))
        EXPECT_EQ(s, 0);
}

TEST(MjHandValue, DiscardsTheLoneHonourAndKeepsWildcards)
{
    CgMjHandValue::Counts counts{};
    // Runs, pairs and part-runs surround a single 33. The two 36s are wildcards and are kept
    // although they are honours too.
    for (uint8_t c : {36, 36, 1, 2, 3, 11, 12, 14, 15, 22, 22, 26, 27, 33})
        ++counts[c];
    EXPECT_EQ(CgMjHandValue::chooseDiscard(counts, 36, 34), 33);
    CgMjHandValue::Counts wild{};
    // With nothing but wildcards in the hand, one of them has to go.
    wild[36] = 2;
    EXPECT_EQ(CgMjHandValue::chooseDiscard(wild, 36, 34), 36);
    EXPECT_TRUE(CgMjHandValue::worthPeng(counts, 22));
    // A 23 next to the pair of 22 gives the pair a use in a run, and the peng is then no longer
    // judged worthwhile.
    counts[23] = 1;
    EXPECT_FALSE(CgMjHandValue::worthPeng(counts, 22));
}

TEST(MjAutoPlayer, WinsThenKongsThenDiscards)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> dealer;
        CgMjTurnChoice::Kind expected;
        // 255 means the choice names no tile to compare, as for a win.
        uint8_t tile;
    } cases[] = {
        {"a winning hand is declared", kPlainWin14, CgMjTurnChoice::Kind::Win, 255},
        {"four alike make a kong", {3, 3, 3, 3, 30, 32}, CgMjTurnChoice::Kind::ConcealedKong, 3},
        {"else the lone honour goes", {0, 1, 2, 10, 11, 12, 20, 21, 22, 5, 5, 15, 16, 33}, CgMjTurnChoice::Kind::Discard, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WallPlan plan;
        plan.hands[0] = c.dealer;
        CgMjGameState state;
        ASSERT_TRUE(state.deal(planDeal(plan)));
        state.startPlay();
        // The choice is only read here and not played, so each case tests the order of preference
        // alone: win, then kong, then discard.
        CgMjTurnChoice choice = CgMjAutoPlayer::chooseTurn(state, 0);
        EXPECT_EQ(choice.kind, c.expected);
        if (c.tile != 255) {
            EXPECT_EQ(choice.tile, c.tile);
        }
    }
}
