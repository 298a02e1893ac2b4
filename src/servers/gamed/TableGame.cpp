// The card games' table talk: readiness, scores and the next-hand notice.
#include "servers/gamed/TableGame.h"

#include "cardgame/commands/CardGameCommands.h"

namespace gamed {

std::optional<uint32_t> TableGame::readyRequestUser(const NzMessaging::CzCommand& command, uint32_t) const
{
    // The cast yields null for any other command, which becomes nullopt, so a ready command naming
    // user 0 still differs from no ready command.
    if (auto* ready = dynamic_cast<const CmGameReady*>(&command))
        return ready->m_value;
    return std::nullopt;
}

void TableGame::sendReadyMark(TableHost& host, uint32_t readyUser, uint32_t toSeat)
{
    CmGameReady mark;
    mark.m_value = readyUser;
    sendToSeats(host, mark, toSeat);
}

void TableGame::sendToSeats(TableHost& host, NzMessaging::CzCommand& command, uint32_t toSeat)
{
    if (toSeat == kAllSeats)
        host.broadcast(command);
    else
        host.sendTo(toSeat, command);
}

void TableGame::sendHandScores(TableHost& host, const std::array<int64_t, 10>& scores, int64_t baseScore)
{
    CmGameEnd end;
    // The end notice goes out ahead of the scores.
    host.broadcast(end);
    CmGameScore score;
    fillScores(score, host, scores, baseScore);
    host.broadcast(score);
}

void TableGame::fillScores(CmGameScore& score, TableHost& host, const std::array<int64_t, 10>& scores,
                           int64_t baseScore) const
{
    score.baseScore = static_cast<uint64_t>(baseScore);
    score.fundPercent = 0;
    // Both limits count: the score array holds ten entries, and a smaller table stops at its last
    // seat. With three seats, entries 0 to 2 are written.
    for (uint32_t s = 0; s < host.seatCount() && s < 10; ++s) {
        score.gains[s] = scores[s];
        score.scores[s] = scores[s];
        // The word comes through a virtual call, so a game can mark its winner by overriding
        // resultWord() alone; by default it is 0.
        score.extras[s] = static_cast<int32_t>(resultWord(s));
    }
}

void TableGame::sendNextHandNotice(TableHost& host)
{
    CmNextGameCanStart next;
    host.broadcast(next);
}

}
