/*
 * Collects one hand's names, balances and scores into a single result.
 */
#include "dice/client/DiceResultRecord.h"

#include "cardgame/commands/CardGameCommands.h"

namespace dice {

void DiceResultRecord::setSets(const std::vector<int64_t>& balances)
{
    // A list shorter than two is copied as it is, not padded.
    m_result.balances.assign(balances.begin(), balances.begin() + std::min<size_t>(kSeats, balances.size()));
}

void DiceResultRecord::setScoreCommand(const CmGameScore& score)
{
    m_result.baseScore = score.baseScore;
    m_result.fundPercent = score.fundPercent;
    m_result.scores.assign(score.scores, score.scores + kSeats);
    m_result.gains.assign(score.gains, score.gains + kSeats);
}

void DiceResultRecord::reset()
{
    m_result = cardgame::HandResult();
    // addPlayerName fills the first empty name, so both slots must exist beforehand.
    m_result.names.assign(kSeats, std::u16string());
}

}
