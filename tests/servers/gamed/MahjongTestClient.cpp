/*
 * Follows one seat's view of a mahjong hand from the server's notices and sends that seat's
 * answers. handle() offers a command to handleHandStart(), handlePlay() and handleTable() in that
 * order until one takes it. They maintain the own tiles in m_hand, a mirror of the wall's position
 * in m_wall and the flags from which act() picks at most one message per call. Tiles move when the
 * server's notice arrives, not when the request is sent. After a reconnect restore() rebuilds the
 * same state from a snapshot. The counters for tests are filled along the way.
 */
#include "MahjongTestClient.h"

#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"
#include "pavilion/rules/CgMjHandValue.h"
#include "pavilion/rules/CgMjWinTest.h"

#include <algorithm>
#include <iterator>

using pavilion::CgMjTile;
using pavilion::MjSetKind;

namespace {
const pavilion::CgMjRuleSet& rules()
{
    // Built at the first call and shared by all clients in the process, which is possible because
    // it is const.
    static const pavilion::CgMjRuleSet set = pavilion::CgMjRuleSet::standard();
    return set;
}
}

void MahjongTestClient::verify()
{
    CmVerifyRequest request;
    send(request);
}

int MahjongTestClient::seatOf(uint32_t userId) const
{
    for (int s = 0; s < 4; ++s)
        if (seatUsers[static_cast<size_t>(s)] == userId)
            return s;
    return -1;
}

// Clears what belongs to a single hand. The seats and m_viewWindCode are left alone; the wind code
// has to outlive the hand because the next CmMJDoubleWeightBegin is compared with it.
void MahjongTestClient::resetHand()
{
    m_hand = pavilion::CgMjSeat{};
    m_hand.userId = userId();
    m_wall.reset();
    m_wall.setDealerSide(0);
    m_myTurn = m_acted = m_mayWinNow = false;
    m_claimOffer = 0;
    m_limits.minMultiplier = 2;
}

void MahjongTestClient::handle(NzMessaging::CzCommand& command)
{
    if (handleHandStart(command) || handlePlay(command))
        return;
    handleTable(command);
}

// Takes the notices from verification up to the first turn and returns true for those it knows,
// which ends the search in handle(). The order of the notices matters: CmMJDoubleWeightBegin wipes
// the hand and the wall, so dice, wildcards and dealt tiles count when they come after it, and
// CmMJDoubleWeightEnd then opens the play.
bool MahjongTestClient::handleHandStart(NzMessaging::CzCommand& command)
{
    if (dynamic_cast<CmWaitVerifyRequest*>(&command)) {
        ++verifyRequests;
        if (autoReady)
            verify();
        return true;
    }
    if (dynamic_cast<CmBeginGameProcess*>(&command)) {
        ++handsBegun;
        m_running = true;
        return true;
    }
    if (auto* c = dynamic_cast<CmMjWinRuleLimit*>(&command)) {
        m_limits.minMultiplier = c->m_minMultiplier;
        m_limits.setAllowedRules(c->m_ruleIds, 10);
        return true;
    }
    if (auto* c = dynamic_cast<CmMJDoubleWeightBegin*>(&command)) {
        resetHand();
        m_dealerId = c->m_hostId;
        // The dealer who keeps the deal is offered nothing.
        m_doublingPending = c->m_hostId != userId() || c->m_windCode != m_viewWindCode;
        // Stored after the comparison, which needs the code of the hand before. A dealer who sees
        // 3 after 3 has nothing to answer; one who sees 3 after 2 has.
        m_viewWindCode = c->m_windCode;
        return true;
    }
    if (auto* c = dynamic_cast<CmMJDoubleWeightOp*>(&command)) {
        // act() clears the flag when it passes, so a further offer to this player has to set it
        // again.
        if (c->m_playerId == userId() && c->m_canContinue == 1)
            m_doublingPending = true;
        return true;
    }
    if (auto* c = dynamic_cast<CmShootDiceOp*>(&command)) {
        // The four dice count as two pairs: 3, 4, 2, 6 gives 7 and 8.
        m_wall.setDice(uint8_t(c->m_dice[0] + c->m_dice[1]), uint8_t(c->m_dice[2] + c->m_dice[3]));
        return true;
    }
    if (auto* c = dynamic_cast<CmWildCardOp*>(&command)) {
        m_wildcard1 = c->m_wildCard1;
        m_wildcard2 = c->m_wildCard2;
        m_wall.setWildcard(c->m_wildCard1, c->m_dice3);
        return true;
    }
    if (auto* c = dynamic_cast<CmDeliverCardsOp*>(&command)) {
        // Bounded by the count sent and by the array's capacity, so a count that is too large does
        // not read past the end.
        for (uint8_t i = 0; i < c->m_cardCount && i < c->kCapacity; ++i)
            if (CgMjTile::isValid(c->m_cards[i]))
                ++m_hand.counts[c->m_cards[i]];
        // The dealer is dealt 14 tiles and the other seats 13; a different number is counted as a
        // leak.
        if (c->m_cardCount != (c->m_hostId == userId() ? 14 : 13))
            ++leaks;
        return true;
    }
    if (dynamic_cast<CmMJDoubleWeightEnd*>(&command)) {
        m_doublingPending = false;
        m_wall.format();
        // The dealer already holds its fourteenth tile, so its turn starts without a draw notice,
        // and the dealt hand itself may be tested for a win.
        if (m_dealerId == userId()) {
            m_myTurn = true;
            m_mayWinNow = true;
            m_acted = false;
        }
        return true;
    }
    return false;
}

// Shared ending of this player's three kinds of kong. The extra tile joins the hand and the same
// player goes on, with the win test open again. kongKind is 2 after a concealed kong and 1 after
// the other two; act() passes it to the win test.
void MahjongTestClient::replacement(uint8_t tile, uint8_t kongKind)
{
    m_wall.takeOneForGang();
    if (CgMjTile::isValid(tile))
        ++m_hand.counts[tile];
    m_hand.lastDrawn = tile;
    m_hand.kongKind = kongKind;
    m_myTurn = true;
    m_mayWinNow = true;
    m_acted = false;
}

bool MahjongTestClient::handlePlay(NzMessaging::CzCommand& command)
{
    bool heard = dynamic_cast<CmDeliverOneCard*>(&command) || dynamic_cast<CmDeliverOneCardToUser*>(&command) ||
                 dynamic_cast<CmPlayOneCardOp*>(&command) || dynamic_cast<CmCardPengOp*>(&command) ||
                 dynamic_cast<CmHidenGangCmdOp*>(&command) || dynamic_cast<CmVisiblePengGangCmdOp*>(&command) ||
                 dynamic_cast<CmVisibleCardGangCmdOp*>(&command) || dynamic_cast<CmOneHidenGangCmd*>(&command) ||
                 dynamic_cast<CmOneVisiblePengGangCmd*>(&command) || dynamic_cast<CmOneVisibleCardGangCmd*>(&command);
    // Counted ahead of the branches, since each of them returns. One place thus covers both the
    // notice the acting seat gets and the one the others get.
    if (heard)
        ++tableEvents;
    if (auto* c = dynamic_cast<CmDeliverOneCard*>(&command)) {
        ++draws;
        m_wall.takeOne();
        if (CgMjTile::isValid(c->m_card))
            ++m_hand.counts[c->m_card];
        m_hand.lastDrawn = c->m_card;
        m_hand.kongKind = 0;
        m_myTurn = m_mayWinNow = true;
        m_acted = false;
        return true;
    }
    if (auto* c = dynamic_cast<CmDeliverOneCardToUser*>(&command)) {
        ++draws;
        // Draws of other seats move the mirror too, or the checks in act() on what the wall still
        // holds would be wrong.
        m_wall.takeOne();
        if (c->m_value == userId())
            ++leaks; // the drawer gets its tile; others only hear of the draw
        m_myTurn = false;
        return true;
    }
    if (auto* c = dynamic_cast<CmPlayOneCardOp*>(&command)) {
        ++discards;
        // A new discard voids an unanswered offer, which was for an earlier tile.
        m_claimOffer = 0;
        if (c->m_userId == userId()) {
            if (m_hand.counts[c->m_card] > 0)
                --m_hand.counts[c->m_card];
            // The discard ends what the win test would take from this turn: the drawn tile, the
            // first turn and a kong just made.
            m_hand.lastDrawn = 255;
            m_hand.firstTurn = false;
            m_hand.kongKind = 0;
            m_myTurn = m_mayWinNow = false;
        } else if (rogueClaims) {
            // Sent straight from the notice, without an offer and without act(). The own tiles
            // stay as they are unless a CmCardPengOp grants the claim.
            CmCardPeng grab;
            send(grab);
            ++rogueClaimsSent;
        }
        return true;
    }
    if (auto* c = dynamic_cast<CmChooseRuleFired*>(&command)) {
        ++offers;
        // The discard supplies the last tile, so an offer of type 2 needs three like it in hand
        // and any other type two. Holding two, type 2 is a bad offer. Validity is tested first so
        // that an invalid code is not looked up in the counts.
        if (!CgMjTile::isValid(c->m_card) || m_hand.counts[c->m_card] < (c->m_ruleType == 2 ? 3 : 2))
            ++badOffers;
        m_claimOffer = static_cast<uint8_t>(c->m_ruleType);
        m_claimTile = c->m_card;
        return true;
    }
    if (auto* c = dynamic_cast<CmCardPengOp*>(&command)) {
        ++pengs;
        if (c->m_userId == userId() && m_hand.counts[c->m_card] >= 2) {
            // Two tiles from the hand and the claimed discard make the set. The player then has to
            // discard without having drawn, so the turn opens with the win test closed.
            m_hand.counts[c->m_card] -= 2;
            m_hand.sets.pushBack({MjSetKind::Peng, c->m_card});
            m_hand.lastDrawn = 255;
            m_myTurn = true;
            m_mayWinNow = false;
            m_acted = false;
        } else {
            m_myTurn = false;
        }
        return true;
    }
    if (auto* c = dynamic_cast<CmHidenGangCmdOp*>(&command)) {
        ++ownConcealedKongs;
        if (m_hand.counts[c->m_gangCard] >= 4)
            m_hand.counts[c->m_gangCard] -= 4;
        m_hand.sets.pushBack({MjSetKind::ConcealedKong, c->m_gangCard});
        replacement(c->m_newCard, 2);
        return true;
    }
    if (auto* c = dynamic_cast<CmVisiblePengGangCmdOp*>(&command)) {
        if (m_hand.counts[c->m_gangCard] > 0)
            --m_hand.counts[c->m_gangCard];
        replacement(c->m_newCard, 1);
        return true;
    }
    if (auto* c = dynamic_cast<CmVisibleCardGangCmdOp*>(&command)) {
        // Three of the four tiles come out of the hand; the fourth is the claimed discard.
        if (m_hand.counts[c->m_gangCard] >= 3)
            m_hand.counts[c->m_gangCard] -= 3;
        m_hand.sets.pushBack({MjSetKind::Kong, c->m_gangCard});
        m_claimOffer = 0;
        replacement(c->m_newCard, 1);
        return true;
    }
    if (auto* c = dynamic_cast<CmOneHidenGangCmd*>(&command)) {
        ++otherConcealedKongs;
        // The other seats hear of a concealed kong with 255 in place of its tile, so any other
        // value gives the tile away.
        if (c->m_cardValue != 255)
            ++leaks;
        m_wall.takeOneForGang();
        return true;
    }
    if (dynamic_cast<CmOneVisiblePengGangCmd*>(&command) || dynamic_cast<CmOneVisibleCardGangCmd*>(&command)) {
        ++otherKongs;
        m_wall.takeOneForGang();
        m_myTurn = false;
        return true;
    }
    if (auto* c = dynamic_cast<CmFailToSuccessFlag*>(&command)) {
        ++failFlags;
        if (c->m_value == userId()) {
            // From now until the hand is reset act() skips the win test. Clearing m_acted lets the
            // player finish the turn with a kong or a discard instead of waiting for an answer to
            // its win.
            m_hand.failed = true;
            m_acted = false;
        }
        return true;
    }
    return false;
}

// Rebuilds the whole view from a snapshot. The wall is not copied but replayed: dice and wildcard
// are set, the wall is formatted, and then the tiles already gone are taken from either end, which
// must come last.
void MahjongTestClient::restore(const CmRetrieveCurrMJSetInfoOp& snapshot)
{
    resetHand();
    for (uint32_t s = 0; s < 4; ++s)
        seatUsers[s] = snapshot.m_header.m_seatUserIds[s];
    m_dealerId = snapshot.m_header.m_hostId;
    m_viewWindCode = snapshot.m_header.m_windCode;
    m_wildcard1 = snapshot.m_dice.m_wildCard1;
    m_wildcard2 = snapshot.m_dice.m_wildCard2;
    const uint8_t* d = snapshot.m_dice.m_dice;
    m_wall.setDice(uint8_t(d[0] + d[1]), uint8_t(d[2] + d[3]));
    m_wall.setWildcard(m_wildcard1, snapshot.m_dice.m_dice3);
    m_wall.format();
    // The count from the start includes the deal, so the replay begins at kDealt: a snapshot 7
    // tiles beyond it calls takeOne() 7 times.
    for (uint32_t i = pavilion::CgMjWall::kDealt; i < snapshot.m_takenFromStart; ++i)
        m_wall.takeOne();
    uint32_t e = snapshot.m_takenFromEnd;
    // Past the limit of 2 * m_dice3 - 1 the count is one higher than the number of takes to
    // replay. With m_dice3 = 3 the limit is 5: a count of 5 stays 5, 6 becomes 5 and 7 becomes 6.
    if (e > 2u * snapshot.m_dice.m_dice3 - 1)
        --e;
    for (uint32_t i = 0; i < e; ++i)
        m_wall.takeOneForGang();

    uint8_t n = 0;
    for (uint8_t t : snapshot.m_cards)
        if (CgMjTile::isValid(t)) {
            ++m_hand.counts[t];
            ++n;
        }
    lastSnapshotTiles = n;
    std::copy(std::begin(snapshot.m_sets), std::end(snapshot.m_sets), lastSnapshotSets.begin());
    int own = seatOf(userId());
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 4; ++k) {
            // Each seat has eight bytes, four pairs of kind and tile. The second set of seat 2 is
            // at 8 * 2 + 2 * 1 = 18 for the kind and 19 for the tile.
            uint8_t kind = snapshot.m_sets[8 * s + 2 * k], tile = snapshot.m_sets[8 * s + 2 * k + 1];
            if (kind == 2 && s != own && tile != 255)
                ++leaks;
            // Kinds above 2 are left out, so unused places add no set.
            if (s == own && kind <= 2)
                m_hand.sets.pushBack({static_cast<MjSetKind>(kind), tile});
        }
    m_hand.firstTurn = false;
    // Bit number own of the flags belongs to this seat: seat 2 reads the bit worth 4. The test for
    // own >= 0 must come first, since a shift by -1 is undefined.
    m_hand.failed = own >= 0 && ((snapshot.m_failToSuccessFlags >> own) & 1);
    m_myTurn = snapshot.m_currentPlayerId == userId() && snapshot.m_lastCard == 255;
    // A hand about to discard holds 14, 11, 8, 5 or 2 tiles, all 2 modulo 3, because each set laid
    // down takes three away. The last tile listed then counts as the drawn one, which relies on
    // the valid tiles standing first in the array.
    if (m_myTurn && n % 3 == 2)
        m_hand.lastDrawn = snapshot.m_cards[n - 1];
    // No win is tried on a restored turn; the next draw or kong opens the test again.
    m_mayWinNow = false;
    m_acted = false;
    m_running = true;
}

bool MahjongTestClient::handleTable(NzMessaging::CzCommand& command)
{
    if (auto* c = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
        ++joinReplies;
        // Join notices not caused by this client's latest request arrive here as well. Their seats
        // are used all the same, but they do not count as an answer. Zero is ruled out first, so a
        // notice without a source cannot match.
        if (c->sourceId != 0 && c->sourceId == lastJoinRequest()) {
            ++joinAnswers;
            answeredChair = c->m_chairId;
        }
        for (uint32_t s = 0; s < 4; ++s)
            seatUsers[s] = c->m_seats[s];
        return true;
    }
    if (auto* c = dynamic_cast<CmArrangeInfoOp*>(&command)) {
        for (uint32_t s = 0; s < 4; ++s)
            seatUsers[s] = c->m_seatUserIds[s];
        return true;
    }
    if (auto* c = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(c->m_msgId);
        return true;
    }
    if (auto* c = dynamic_cast<CmNeedReconnect*>(&command)) {
        ++needReconnects;
        // A notice that belongs to an older join is counted but not followed.
        if (autoReconnect && c->sourceId == lastJoinRequest()) {
            CmReconnect again;
            send(again);
        }
        return true;
    }
    if (auto* c = dynamic_cast<CmReconnectOp*>(&command)) {
        ++reconnectOps;
        // Of the three snapshot notices below, the first rebuilds the hand; the other two update
        // just the wind code.
        if (c->m_currentState >= 1 && c->m_currentState <= 3) {
            CmRetrieveCurrMJSetInfo ask;
            send(ask);
        }
        return true;
    }
    if (auto* c = dynamic_cast<CmRetrieveCurrMJSetInfoOp*>(&command)) {
        ++snapshots;
        restore(*c);
        return true;
    }
    if (auto* c = dynamic_cast<CmRetrieveMJSetInfoWhenDoubleWeightOp*>(&command)) {
        ++snapshots;
        m_viewWindCode = c->m_header.m_windCode;
        return true;
    }
    if (auto* c = dynamic_cast<CmRetrieveShowResultMJSetInfoOp*>(&command)) {
        ++snapshots;
        m_viewWindCode = c->m_header.m_windCode;
        return true;
    }
    if (auto* c = dynamic_cast<CmMJGameSuccessOp*>(&command)) {
        wins.push_back({c->m_winerId, c->m_ruleId});
        m_running = m_myTurn = false;
        return true;
    }
    if (dynamic_cast<CmNoneSuccessOp*>(&command)) {
        ++drawnGames;
        m_running = m_myTurn = false;
        return true;
    }
    if (dynamic_cast<CmMJShowOthersCards*>(&command)) {
        ++showOthers;
        // A win or a drawn game clears m_running first, so the other hands may be shown after
        // that. While the hand still runs, seeing them is a leak.
        if (m_running)
            ++leaks;
        return true;
    }
    if (auto* c = dynamic_cast<CmGameRecordList*>(&command)) {
        ++recordLists;
        lastScores = c->m_values;
        lastScorePlayers = c->m_playerIds;
        return true;
    }
    if (auto* c = dynamic_cast<CmRequestTakeOverOp*>(&command)) {
        lastTakeOverResult = c->m_result;
        return true;
    }
    if (auto* c = dynamic_cast<CmReleaseTakeOverOp*>(&command)) {
        lastReleaseResult = c->m_result;
        return true;
    }
    if (dynamic_cast<CmObligateTakeOver*>(&command)) {
        ++obligated;
        return true;
    }
    if (dynamic_cast<CmQuitGameOp*>(&command)) {
        ++quitOps;
        return true;
    }
    if (dynamic_cast<CmUserLeaveGameServerOp*>(&command)) {
        ++leaveServerOps;
        return true;
    }
    return false;
}

// Settles what is pending in a fixed order: the doubling, then a claim, then the own turn. The
// flag concerned is changed before the message goes out, so calling again does not send the same
// answer twice. holdTurn is looked at after the claims, which is why a holding seat still answers
// them.
void MahjongTestClient::act()
{
    if (!m_running)
        return;
    if (m_doublingPending) {
        m_doublingPending = false;
        CmMJGiveUpDoubleWeight pass;
        send(pass);
        return;
    }
    if (m_claimOffer != 0) {
        uint8_t offer = m_claimOffer;
        m_claimOffer = 0;
        if (offer == 2 && mayKong) {
            CmVisibleCardGangCmd kong;
            send(kong);
            return;
        }
        // An offer of type 2 arrives here when mayKong is off, and may then still be taken as a
        // peng.
        bool take = peng == Peng::Always ||
                    (peng == Peng::Heuristic && pavilion::CgMjHandValue::worthPeng(m_hand.counts, m_claimTile));
        if (take) {
            CmCardPeng claim;
            send(claim);
        } else {
            CmGiveUpCmd pass;
            send(pass);
        }
        return;
    }
    if (!m_myTurn || m_acted || holdTurn)
        return;
    m_acted = true;
    if (mayWin && m_mayWinNow && !m_hand.failed) {
        pavilion::CgMjWinTestInput input;
        input.tiles = m_hand.layout(m_wildcard1, m_wildcard2);
        input.wildcard1 = m_wildcard1;
        input.wildcard2 = m_wildcard2;
        input.kongKind = m_hand.kongKind;
        input.firstTurn = m_hand.firstTurn;
        input.ownUserId = userId();
        input.dealerUserId = m_dealerId;
        pavilion::CgMjWinVerdict verdict = pavilion::CgMjWinTest::isHuPai(input, rules(), m_limits);
        // Kept even when there is no win, so the next test in this hand starts from what this one
        // found.
        m_hand.firstTurn = verdict.firstTurn;
        if (verdict.win) {
            // m_acted stays set while the server judges the win. A CmFailToSuccessFlag for this
            // player clears it again.
            CmMJGameSuccess win;
            win.m_ruleId = verdict.firedRule;
            send(win);
            return;
        }
    }
    // A kong costs the wall a further tile, so the wall is asked first. One kong is sent per call;
    // its replacement tile reopens the turn, and a second set of four gets its chance then.
    if (mayKong && m_wall.hasTwoTilesLeft()) {
        for (uint8_t code = 0; code < CgMjTile::kCodeLimit; ++code)
            if (m_hand.counts[code] == 4) {
                CmHidenGangCmd kong;
                kong.m_card = code;
                send(kong);
                return;
            }
    }
    // Checked after the win and the kong, so a winning last tile is claimed before the hand is
    // given up as drawn.
    if (!m_wall.isThereHaveCardToDeliver()) {
        CmNoneSuccess drawn;
        send(drawn);
        return;
    }
    CmPlayOneCard play;
    play.m_card = pavilion::CgMjHandValue::chooseDiscard(m_hand.counts, m_wildcard1, m_wildcard2);
    // Discards alone are counted and go through sendMove(); claims, kongs, wins and passes use
    // send().
    ++movesMade;
    sendMove(play);
}
