#pragma once
// A landlord table of the soak. Its watcher checks that every hand's scores
// follow the scoring (landlord twice the unit, each peasant the unit;
// unit = 10 x bid x 2^(bombs and rockets) x 2 on a spring) and that no deal
// shows it another seat's cards.
#include "SoakTable.h"

#include "LordTestClient.h"

#include <array>

class CmGameScore;

class LordSoakTable : public SoakTable {
public:
    LordSoakTable(uint16_t port, uint32_t userId, const servers::TicketKey& key);

    GamedTestClient& client() override { return m_client; }
    void sit(uint32_t table, uint32_t seat) override;

private:
    void onCommand(NzMessaging::CzCommand& command);
    int seatOf(uint32_t userId) const;
    bool scoresFollowTheRules(const CmGameScore& score) const;

    LordTestClient m_client;
    uint32_t m_landlord = 0;
    uint32_t m_highestBid = 0;
    uint32_t m_bombs = 0;
    std::array<uint32_t, 3> m_plays{};
    std::array<uint32_t, 3> m_cardsLeft{};
    uint32_t m_winner = 0;
};
