#pragma once
// What the dice table keeps of the hand just played for its result window:
// the two players' names, their balances after the hand and the hand's
// scores. The table fills it after every hand and empties it at a new table;
// the result itself is shown by the win and lose movies and the open dice,
// so the window stays hidden.

#include "cardgame/client/GameRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class CmGameScore;

namespace dice {

class DiceResultRecord {
public:
    static constexpr uint32_t kSeats = 2;

    DiceResultRecord() { reset(); }
    // The name goes to the first empty slot; false when both are taken.
    bool addPlayerName(const std::u16string& name) { return cardgame::addName(m_result.names, name); }
    // The balances become the first two values.
    void setSets(const std::vector<int64_t>& balances);
    // Keeps the hand's base score and the two seats' changes.
    void setScoreCommand(const CmGameScore& score);
    void reset();

    const cardgame::HandResult& result() const { return m_result; }

private:
    cardgame::HandResult m_result;
};

}
