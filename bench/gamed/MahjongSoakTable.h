#pragma once
// A mahjong table of the soak. Its watcher checks that no other seat's
// concealed tile ever reaches it (deals, draws, kongs, the others' hands before
// the end), and that every hand's scores add up to zero and follow the
// scoring: nothing on a drawn game; on a win each loser pays
// 10 x the rule's multiplier, doubled between the dealer and another seat by
// the dealer's sitting, that seat's pull and the dealer's pull back.
#include "SoakTable.h"

#include "MahjongTestClient.h"

#include <array>

class CmGameRecordList;

class MahjongSoakTable : public SoakTable {
public:
    MahjongSoakTable(uint16_t port, uint32_t userId, const servers::TicketKey& key);

    GamedTestClient& client() override { return m_client; }
    void sit(uint32_t table, uint32_t seat) override;

private:
    void onCommand(NzMessaging::CzCommand& command);
    bool scoresFollowTheRules(const CmGameRecordList& list) const;

    MahjongTestClient m_client;
    int m_leaksSeen = 0;
    uint32_t m_dealer = 0;
    bool m_sat = false;
    bool m_pulledAgain = false;
    std::array<uint32_t, 4> m_pulled{}; // user ids of the seats that pulled
    bool m_ended = false;
    uint32_t m_winner = 0; // 0: a drawn game
    uint16_t m_rule = 0;
};
