/*
 * Follows a mahjong table through one watching client and checks the final score list of each
 * hand. The begin command clears the hand's state, later commands record the stake doublings and
 * how the hand ended, and the record list triggers the comparison. Score faults and leaked tiles
 * are added to the counters that SoakTable holds.
 */
#include "MahjongSoakTable.h"

#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/rules/CgMjGameState.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int64_t kBaseScore = 10;

}

MahjongSoakTable::MahjongSoakTable(uint16_t port, uint32_t userId, const servers::TicketKey& key)
    : m_client(port, userId, key)
{
    m_client.autoPlay = false; // the server plays this seat; the client only verifies
    m_client.onCommand = [this](NzMessaging::CzCommand& command) { onCommand(command); };
}

void MahjongSoakTable::sit(uint32_t table, uint32_t seat)
{
    m_client.join(table, seat);
}

void MahjongSoakTable::onCommand(NzMessaging::CzCommand& command)
{
    lastNoticeMs = nowMs();
    // The client counts whatever of the other hands reached it.
    if (m_client.leaks != m_leaksSeen) {
        // The client's count runs over the whole session, so just the growth is added: 5 now after
        // 3 before adds 2.
        hiddenLeaks += static_cast<uint64_t>(m_client.leaks - m_leaksSeen);
        m_leaksSeen = m_client.leaks;
    }
    if (auto* begin = dynamic_cast<CmMJDoubleWeightBegin*>(&command)) {
        m_dealer = begin->m_hostId;
        m_sat = m_pulledAgain = m_ended = false;
        m_pulled = {};
        m_winner = 0;
        m_rule = 0;
        // The server plays this seat too.
        CmRequestTakeOver takeOver;
        m_client.send(takeOver);
    } else if (auto* op = dynamic_cast<CmMJDoubleWeightOp*>(&command)) {
        // Type 0 is the dealer's sitting and type 2 the dealer's pull back, both ignored from
        // other seats. Type 1 is a seat's pull.
        if (op->m_doubleWeightType == 0 && op->m_playerId == m_dealer)
            m_sat = true;
        else if (op->m_doubleWeightType == 2 && op->m_playerId == m_dealer)
            m_pulledAgain = true;
        else if (op->m_doubleWeightType == 1)
            for (uint32_t& slot : m_pulled)
                if (slot == 0 || slot == op->m_playerId) {
                    slot = op->m_playerId;
                    break;
                }
    } else if (auto* won = dynamic_cast<CmMJGameSuccessOp*>(&command)) {
        m_ended = true;
        m_winner = won->m_winerId;
        m_rule = won->m_ruleId;
    } else if (dynamic_cast<CmNoneSuccessOp*>(&command)) {
        m_ended = true;
        m_winner = 0;
    } else if (auto* list = dynamic_cast<CmGameRecordList*>(&command)) {
        ++hands;
        if (!scoresFollowTheRules(*list))
            ++scoreMismatches;
        // The next list needs its own end-of-hand command; without one it is counted as a
        // mismatch.
        m_ended = false;
    }
}

bool MahjongSoakTable::scoresFollowTheRules(const CmGameRecordList& list) const
{
    if (!m_ended || list.playerCount() != 4 || list.m_values.size() < 4)
        return false;
    if (std::accumulate(list.m_values.begin(), list.m_values.begin() + 4, int64_t(0)) != 0)
        return false;
    auto pulled = [&](uint32_t user) { return std::find(m_pulled.begin(), m_pulled.end(), user) != m_pulled.end(); };
    int64_t unit = kBaseScore * pavilion::CgMjGameState::multiplierOf(m_rule);
    int64_t winnerGain = 0;
    int winnerSeat = -1;
    for (size_t s = 0; s < 4; ++s) {
        uint32_t user = list.m_playerIds[s];
        if (m_winner == 0) {
            if (list.m_values[s] != 0)
                return false;
            continue;
        }
        if (user == m_winner) {
            winnerSeat = static_cast<int>(s);
            continue;
        }
        int64_t stake = unit;
        // Seats other than the dealer settle at the plain unit. The doublings apply when the loser
        // or the winner is the dealer.
        if (user == m_dealer || m_winner == m_dealer) {
            // The one of the pair who is not the dealer, whose pull decides the next step.
            uint32_t other = user == m_dealer ? m_winner : user;
            stake *= m_sat ? 2 : 1;
            // A pull back counts just on top of a pull. With multiplier 2 the unit is 20: sitting
            // makes it 40, a pull 80, a pull back 160.
            if (pulled(other))
                stake *= m_pulledAgain ? 4 : 2;
        }
        if (list.m_values[s] != -stake)
            return false;
        winnerGain += stake;
    }
    // The winner must be in the list and receive exactly the sum of the three stakes.
    return m_winner == 0 || (winnerSeat >= 0 && list.m_values[static_cast<size_t>(winnerSeat)] == winnerGain);
}
