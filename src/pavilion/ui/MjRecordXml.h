#pragma once
// The documents the mahjong table's two record movies read: the history of
// the hands played at the table with their totals ("战绩"), and the result of
// the hand just played ("金榜"). Pure functions of the server's lists and
// the players' names, so they are tested without windows.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CmGameRecordList;
class CmRetrieveHistoryRecordListOp;

namespace mjrecords {

// The nickname of a user id (empty when unknown).
using NameOf = std::function<std::u16string(uint32_t userId)>;

// "<MJ><players>..</players><sets>..</sets><sum>..</sum></MJ>": hands up to
// the last totals row (hand number 0); without one, only the players.
std::u16string historyXml(const CmRetrieveHistoryRecordListOp& list, const NameOf& nameOf);

// The seat wind of a user ("东".."北", then " 庄" for the dealer); empty when
// the user is not seated.
std::u16string compassText(uint32_t userId, const uint32_t* seats, uint32_t dealerId);

// The result document; in a match room the "当前余额" row shows no values.
// Empty when the list has no players or no rows.
std::u16string setResultXml(const CmGameRecordList& list, const NameOf& nameOf, const uint32_t* seats,
                            uint32_t dealerId, bool matchRoom);

}
