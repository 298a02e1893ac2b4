// Mahjong tables: the start handshake, the end of a hand, results and
// history, take-over, quick phrases, reconnecting and the snapshots.
#include "servers/gamed/games/MahjongGame.h"

#include "foundation/commands/CommonCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"

#include <algorithm>
#include <chrono>

namespace gamed {

using pavilion::CgMjGameState;
using pavilion::CgMjTile;
using pavilion::MjPhase;

namespace {
constexpr uint8_t kSeats = CgMjGameState::kSeats;
// A quick phrase is short; longer texts are cut.
constexpr size_t kMaxPhraseUnits = 64;
// The reconnect answer's phases.
constexpr uint8_t kStateDoubling = 1, kStatePlaying = 2, kStateResult = 3;
// The start button's answer may still be on its way when the client's clock runs out.
constexpr int64_t kVerifyGraceMs = 2000;

// A steady clock keeps the deadlines right when the system time is changed.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}

// Names the user of the seat the request came from, not one taken from the command. Other commands
// give no value.
std::optional<uint32_t> MahjongGame::readyRequestUser(const NzMessaging::CzCommand& command, uint32_t seatUser) const
{
    if (dynamic_cast<const CmVerifyRequest*>(&command))
        return seatUser;
    return std::nullopt;
}

void MahjongGame::sendReadyMark(TableHost& host, uint32_t readyUser, uint32_t toSeat)
{
    CmVerifyInfo mark;
    mark.m_value = readyUser;
    sendToSeats(host, mark, toSeat);
}

// The clients' clocks and the server's deadlines both come from verifySeconds, so they agree
// except for the grace added in awaitVerify.
void MahjongGame::sendNextHandNotice(TableHost& host)
{
    CmWaitVerifyRequest wait;
    wait.m_expireSec = verifySeconds();
    host.broadcast(wait);
    for (uint32_t s = 0; s < kSeats; ++s)
        awaitVerify(s);
}

// Held between 1 and 600 seconds, so a setting below 1000 ms still gives the client a clock of one
// second.
uint16_t MahjongGame::verifySeconds() const
{
    return static_cast<uint16_t>(std::clamp<uint32_t>(m_host.verifyMs() / 1000, 1, 600));
}

// Gives a seat its start deadline. Empty and absent seats get none, and a running hand is left
// alone because its decisions use the same timer.
void MahjongGame::awaitVerify(uint32_t seat)
{
    if (m_running || seat >= kSeats || m_host.seatUser(seat) == 0 || m_host.seatAbsent(seat))
        return;
    m_verifyBy[seat] = steadyMs() + verifySeconds() * 1000 + kVerifyGraceMs;
    // The table's one timer wakes at the first deadline.
    int64_t first = m_verifyBy[seat];
    // Arming for the new deadline alone would put off an earlier one. At 10000 ms with 15 seconds
    // to answer the new deadline is 27000; if another seat is due at 20000, the timer is set to
    // 10000 ms.
    for (int64_t by : m_verifyBy)
        if (by != 0)
            first = std::min(first, by);
    m_host.armTimer(static_cast<uint32_t>(std::max<int64_t>(0, first - steadyMs())));
}

// Handles the deadlines that have passed and arms the timer for the earliest one left. At 5100 ms
// with deadlines 5000 and 8000, the first seat is dealt with now and the timer is set to 2900 ms.
void MahjongGame::dismissUnverified()
{
    int64_t now = steadyMs(), next = 0;
    for (uint32_t s = 0; s < kSeats; ++s) {
        if (m_verifyBy[s] == 0)
            continue;
        if (m_verifyBy[s] > now) {
            next = next == 0 ? m_verifyBy[s] : std::min(next, m_verifyBy[s]);
            continue;
        }
        // Cleared before the seat is given up, so this deadline cannot fire twice. A player who is
        // ready, absent or already gone is not removed.
        m_verifyBy[s] = 0;
        // A player who never pressed start holds up the table: the seat is given up.
        if (m_host.seatUser(s) != 0 && !m_host.seatAbsent(s) && !m_host.seatReady(s))
            m_host.unseat(s, kLeaveUnverified);
    }
    if (next != 0)
        m_host.armTimer(static_cast<uint32_t>(std::max<int64_t>(0, next - now)));
}

// Everyone receives the new seating, while the rule limits and the start clock go only to the
// newcomer.
void MahjongGame::onSeated(uint32_t seat)
{
    // A new hand for whoever sits here: no take-over carried from before.
    m_takeOver[seat % kSeats] = false;
    // A new dealer sits or passes whatever the last dealer at this seat did.
    if (seat == m_dealer)
        m_lastWindCode = kNoWindCode;
    CmArrangeInfoOp seats;
    for (uint32_t s = 0; s < kSeats; ++s)
        seats.m_seatUserIds[s] = m_host.seatUser(s);
    m_host.broadcast(seats);

    CmMjWinRuleLimit limits;
    limits.m_minMultiplier = m_state.limits().minMultiplier;
    // Unused entries must hold kNoRule, because 0 is itself a rule id, the one set next.
    std::fill(std::begin(limits.m_ruleIds), std::end(limits.m_ruleIds), pavilion::CgMjWinLimits::kNoRule);
    limits.m_ruleIds[0] = 0; // the plain win
    m_host.sendTo(seat, limits);

    CmWaitVerifyRequest wait;
    wait.m_expireSec = verifySeconds();
    m_host.sendTo(seat, wait);
    awaitVerify(seat);
}

bool MahjongGame::answerRejoin(uint32_t seat, uint32_t answering)
{
    // The seat is still the player's: it asks to reconnect, then for the snapshot.
    CmNeedReconnect held;
    held.value1 = m_host.chairId(seat);
    held.value2 = m_host.tableId();
    held.sourceId = answering;
    m_host.sendTo(seat, held);
    return true;
}

// Reads the user from the seat, so it has to run while the player still holds it.
void MahjongGame::onLeaving(uint32_t seat)
{
    CmQuitGameOp left;
    left.m_value = m_host.seatUser(seat);
    m_host.sendTo(seat, left);
}

// Answers what a player may ask at any time, in or between hands. False leaves the command to
// onCommand, which then treats it as a move.
bool MahjongGame::handleRequest(uint8_t seat, NzMessaging::CzCommand& command)
{
    if (dynamic_cast<CmReconnect*>(&command)) {
        CmReconnectOp answer;
        answer.m_reconnectResult = 0;
        answer.m_takeOverState = m_takeOver[seat] ? 1 : 0;
        // No running hand is tested first, since m_wait alone cannot tell the result phase from
        // play. A turn and a claim both count as playing.
        answer.m_currentState = !m_running ? kStateResult : m_wait == Wait::Doubling ? kStateDoubling : kStatePlaying;
        m_host.sendTo(seat, answer);
        return true;
    }
    if (dynamic_cast<CmRetrieveCurrMJSetInfo*>(&command)) {
        sendSnapshot(seat);
        return true;
    }
    if (dynamic_cast<CmRequestTakeOver*>(&command)) {
        CmRequestTakeOverOp answer;
        answer.m_result = m_running ? 0 : 1;
        // Set directly rather than through setTakeOver, whose notice is for a take-over the player
        // did not ask for; here the answer below tells him.
        if (m_running)
            m_takeOver[seat] = true;
        m_host.sendTo(seat, answer);
        // If the table waits for this seat, the short server delay replaces the player's clock.
        // Between hands pendingFor is false, which keeps arm from cancelling the start deadlines.
        if (pendingFor(seat))
            arm();
        return true;
    }
    if (dynamic_cast<CmReleaseTakeOver*>(&command)) {
        // Allowed between hands as well. In a hand, a seat the table is waiting for gets a full
        // clock of its own again through arm, unless it is absent.
        m_takeOver[seat] = false;
        CmReleaseTakeOverOp answer;
        answer.m_result = 2;
        m_host.sendTo(seat, answer);
        if (m_running && pendingFor(seat))
            arm();
        return true;
    }
    if (dynamic_cast<CmRetrieveHistoryRecordList*>(&command)) {
        sendHistory(seat);
        return true;
    }
    if (auto* phrase = dynamic_cast<CmSlangMsgCmd*>(&command)) {
        // Said by the connection's own user, whatever the command claims.
        CmSlangMsgCmdOp said;
        said.m_kind = phrase->m_kind;
        said.m_index = phrase->m_index;
        said.m_userId = m_host.seatUser(seat);
        said.m_text = phrase->m_text;
        if (said.m_text.length() > kMaxPhraseUnits)
            said.m_text.text().resize(kMaxPhraseUnits);
        m_host.broadcast(said);
        return true;
    }
    return false;
}

void MahjongGame::sendShowOthers()
{
    // The hands are laid open: each player sees the three others'.
    for (uint8_t viewer = 0; viewer < kSeats; ++viewer) {
        CmMJShowOthersCards shown;
        for (uint8_t k = 0; k < 3; ++k) {
            // Starts with the seat after the viewer and wraps around: viewer 2 gets seats 3, 0 and
            // 1. Each hand fills its own block of 14 tiles, at offsets 0, 14 and 28.
            uint8_t s = static_cast<uint8_t>((viewer + 1 + k) % kSeats);
            shown.m_userIds[k] = m_host.seatUser(s);
            auto tiles = m_state.seat(s).layout(m_state.wildcard1(), m_state.wildcard2());
            std::copy(tiles.begin(), tiles.end(), shown.m_cards + 14 * k);
        }
        m_host.sendTo(viewer, shown);
    }
}

// Closes the hand after a win, a declared draw or an empty wall. Result, open hands, history and
// the next dealer are all settled before handOver passes the scores to the table.
void MahjongGame::endHand()
{
    // Cleared before handOver, because awaitVerify sets no start deadline while a hand runs.
    m_running = false;
    m_wait = Wait::None;
    m_host.cancelTimer();
    uint8_t winner = m_state.winner();
    // A winner value outside the seats means that nobody won.
    if (winner < kSeats) {
        CmMJGameSuccessOp won;
        won.m_ruleId = m_state.winRule();
        won.m_winerId = m_host.seatUser(winner);
        won.m_appendFlag = 0;
        m_host.broadcast(won);
        // The name is kept for sendHandScores. A rule without a checker or without a name falls
        // back to the general word for a win.
        auto checker = pavilion::CgMjRuleSet::createFiredChecker(m_state.winRule());
        m_lastResultName = checker && !checker->name().empty() ? checker->name().text() : u"胡牌";
    } else {
        CmNoneSuccessOp drawn;
        m_host.broadcast(drawn);
        m_lastResultName = u"流局";
    }
    sendShowOthers();

    auto scores = m_state.scores(kBaseScore);
    // The rows form a ring of kHistoryRows, so hand 33 overwrites the row of hand 1.
    // m_historyCount keeps growing, and the modulo finds the place.
    HistoryRow& row = m_history[m_historyCount % kHistoryRows];
    row.handNumber = m_state.handNumber();
    row.payoffs = scores;
    ++m_historyCount;

    // The dealer keeps the deal after his own win or a drawn game.
    if (winner < kSeats && winner != m_dealer) {
        // The deal moves one seat on, whoever won. When it comes round from seat 3 to seat 0 the
        // prevailing wind advances too, and after the fourth it starts again.
        m_dealer = static_cast<uint8_t>((m_dealer + 1) % kSeats);
        if (m_dealer == 0)
            m_prevailing = static_cast<uint8_t>((m_prevailing + 1) % 4);
    }
    // The table's score array has ten places; the four seats fill the first ones and the rest stay
    // zero.
    std::array<int64_t, 10> all{};
    std::copy(scores.begin(), scores.end(), all.begin());
    m_host.handOver(all, kBaseScore);
}

// Depends on m_state and m_lastResultName still describing the finished hand, so it must run
// before the next deal.
void MahjongGame::sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t)
{
    CmGameRecordList list;
    list.m_handNumber = m_state.handNumber();
    for (uint32_t s = 0; s < kSeats; ++s) {
        list.m_playerIds.push_back(host.seatUser(s));
        list.m_values.push_back(scores[s]);
    }
    list.m_descriptions.emplace_back(m_lastResultName);
    host.broadcast(list);
}

// Rows are stored by seat without user ids, so the ids sent are those of the users seated now.
void MahjongGame::sendHistory(uint8_t seat)
{
    CmRetrieveHistoryRecordListOp history;
    for (uint32_t s = 0; s < kSeats; ++s)
        history.m_playerIds.push_back(m_host.seatUser(s));
    uint32_t rows = std::min(m_historyCount, kHistoryRows);
    // Runs from the oldest kept row to the newest. After 33 hands i goes from 1 to 32, which reads
    // ring places 1 to 31 and then 0, the latest hand.
    for (uint32_t i = m_historyCount - rows; i < m_historyCount; ++i) {
        const HistoryRow& row = m_history[i % kHistoryRows];
        history.m_handNumbers.push_back(row.handNumber);
        history.m_payoffs.insert(history.m_payoffs.end(), row.payoffs.begin(), row.payoffs.end());
    }
    m_host.sendTo(seat, history);
}

// Sends one seat the whole table in the form its phase needs: only the header between hands, dice
// and own tiles during doubling, and the laid sets and discards as well during play.
void MahjongGame::sendSnapshot(uint32_t seatIndex)
{
    uint8_t seat = static_cast<uint8_t>(seatIndex % kSeats);
    CgMjSetHeader header;
    header.m_hostId = m_host.seatUser(m_state.dealer());
    for (uint32_t s = 0; s < kSeats; ++s)
        header.m_seatUserIds[s] = m_host.seatUser(s);
    header.m_windCode = m_state.windCode();
    header.m_handNumber = m_state.handNumber();
    if (!m_running) {
        CmRetrieveShowResultMJSetInfoOp result;
        result.m_header = header;
        m_host.sendTo(seat, result);
        return;
    }
    CgMjDiceAndWildcards dice;
    std::copy(m_state.dice(), m_state.dice() + 4, dice.m_dice);
    dice.m_wildCard1 = m_state.wildcard1();
    dice.m_wildCard2 = m_state.wildcard2();
    dice.m_dice3 = m_state.throw3();
    auto own = m_state.seat(seat).layout(m_state.wildcard1(), m_state.wildcard2());

    if (m_wait == Wait::Doubling) {
        CmRetrieveMJSetInfoWhenDoubleWeightOp snapshot;
        snapshot.m_timeOutSec = doublingSeconds();
        snapshot.m_header = header;
        snapshot.m_dice = dice;
        std::copy(own.begin(), own.end(), snapshot.m_cards);
        m_host.sendTo(seat, snapshot);
        return;
    }

    CmRetrieveCurrMJSetInfoOp snapshot;
    snapshot.m_header = header;
    snapshot.m_dice = dice;
    std::copy(own.begin(), own.end(), snapshot.m_cards);
    // A discard that awaits claims is its player's last tile, not yet among his discards.
    uint8_t pending = m_state.pendingDiscard();
    // While a claim is open, the seat shown as current is the one whose discard is waiting, so
    // that the tile in m_lastCard belongs to the player named beside it.
    uint8_t current = m_state.phase() == MjPhase::Claim ? m_state.lastDiscarder() : m_state.current();
    snapshot.m_lastCard = pending;
    snapshot.m_currentPlayerId = m_host.seatUser(current);
    snapshot.m_takenFromStart = static_cast<uint8_t>(m_state.wall().takenFromStart());
    snapshot.m_takenFromEnd = static_cast<uint8_t>(m_state.wall().takenFromEnd());
    for (uint8_t s = 0; s < kSeats; ++s) {
        const pavilion::CgMjSeat& hand = m_state.seat(s);
        for (size_t k = 0; k < 4; ++k) {
            // Each seat has 8 bytes, four sets of kind and tile: set 1 of seat 2 starts at 16 + 2
            // = 18.
            uint8_t* pair = snapshot.m_sets + 8 * s + 2 * k;
            // Written for all four places before the size test, so places without a set are marked
            // empty.
            pair[0] = static_cast<uint8_t>(pavilion::MjSetKind::None);
            pair[1] = CgMjTile::kNone;
            if (k >= hand.sets.size())
                continue;
            const pavilion::CgMjLaidSet& set = hand.sets[k];
            pair[0] = static_cast<uint8_t>(set.kind);
            // Another player's concealed kong stays concealed.
            bool hidden = set.kind == pavilion::MjSetKind::ConcealedKong && s != seat;
            pair[1] = hidden ? CgMjTile::kNone : set.tile;
        }
        // One bit per seat for failed win claims, so a returning client knows who is barred.
        if (hand.failed)
            snapshot.m_failToSuccessFlags |= uint8_t(1u << s);
        auto& discards = snapshot.m_discards[s];
        discards.assign(hand.discards.begin(), hand.discards.end());
        // The waiting discard already travels as m_lastCard; left in the list, it would appear on
        // the table twice. Only the copy in the snapshot is shortened, not the state.
        if (s == current && pending != CgMjTile::kNone && !discards.empty())
            discards.pop_back();
    }
    m_host.sendTo(seat, snapshot);
}

}
