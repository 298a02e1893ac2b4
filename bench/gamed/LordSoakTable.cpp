/*
 * Follows a landlord table through one watching client and recomputes each hand's scores from the
 * commands it sees. A deal resets the hand's state; bids, the landlord decision and plays then
 * build it up, and the score command compares the result with the server's figures. Faults are
 * added to the counters inherited from SoakTable.
 */
#include "LordSoakTable.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "lord/commands/LordCommands.h"

#include <algorithm>

namespace {

constexpr int64_t kBaseScore = 10;

}

LordSoakTable::LordSoakTable(uint16_t port, uint32_t userId, const servers::TicketKey& key)
    : m_client(port, userId, key)
{
    m_client.autoPlay = false;
    // The callback holds this object's address, so the table must stay where it was built.
    m_client.onCommand = [this](NzMessaging::CzCommand& command) { onCommand(command); };
}

void LordSoakTable::sit(uint32_t table, uint32_t seat)
{
    m_client.join(table, seat);
    m_client.ready();
}

int LordSoakTable::seatOf(uint32_t userId) const
{
    for (int s = 0; s < 3; ++s)
        if (m_client.seatUsers[static_cast<size_t>(s)] == userId)
            return s;
    return -1;
}

void LordSoakTable::onCommand(NzMessaging::CzCommand& command)
{
    lastNoticeMs = nowMs();
    if (auto* start = dynamic_cast<CgLordStart*>(&command)) {
        m_landlord = m_highestBid = m_bombs = m_winner = 0;
        m_plays = {};
        for (uint32_t s = 0; s < 3; ++s) {
            lord::CardList hand = start->seatHand(s);
            m_cardsLeft[s] = hand.count();
            // In another seat's hand each card that counts as real is a leak; the watcher's own
            // hand is exempt.
            if (start->seatUserIds[s] != m_client.userId())
                for (const lord::CCard& c : hand)
                    hiddenLeaks += lord::isRealCard(c) ? 1 : 0;
        }
        // The server plays this seat too.
        CgLordEntrust entrust;
        entrust.userId = m_client.userId();
        entrust.on = 1;
        m_client.send(entrust);
    } else if (auto* bid = dynamic_cast<CgLordCallMu*>(&command)) {
        m_highestBid = std::max(m_highestBid, bid->bid);
    } else if (auto* decided = dynamic_cast<CgLordDecideLord*>(&command)) {
        m_landlord = decided->landlordId;
        // The landlord takes three extra cards: a hand of 17 becomes 20. Without them the count
        // would reach zero too early and name a false winner.
        if (int s = seatOf(m_landlord); s >= 0)
            m_cardsLeft[static_cast<size_t>(s)] += 3;
    } else if (auto* play = dynamic_cast<CgLordDiscard*>(&command)) {
        lord::CardList cards = play->play();
        lord::LordHandType type = cards.classify().type;
        m_bombs += type == lord::LordHandType::Bomb || type == lord::LordHandType::Rocket;
        if (int s = seatOf(play->userId); s >= 0) {
            ++m_plays[static_cast<size_t>(s)];
            uint32_t& left = m_cardsLeft[static_cast<size_t>(s)];
            // The min keeps the unsigned count from wrapping: 2 left and 3 played gives 0. The
            // seat that reaches 0 is the winner.
            left -= std::min(left, cards.count());
            if (left == 0)
                m_winner = play->userId;
        }
    } else if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++hands;
        if (!scoresFollowTheRules(*score))
            ++scoreMismatches;
    }
}

bool LordSoakTable::scoresFollowTheRules(const CmGameScore& score) const
{
    int ls = seatOf(m_landlord);
    // With no known landlord or no emptied hand there is nothing to check against, so the hand
    // counts as a mismatch.
    if (ls < 0 || m_winner == 0)
        return false;
    bool landlordWon = m_winner == m_landlord;
    uint32_t peasantPlays = 0;
    for (int s = 0; s < 3; ++s)
        if (s != ls)
            peasantPlays += m_plays[static_cast<size_t>(s)];
    // Spring means the losing side hardly played: no peasant play at all, or just the landlord's
    // opening play.
    bool spring = landlordWon ? peasantPlays == 0 : m_plays[static_cast<size_t>(ls)] == 1;
    // Bid 3, one bomb and a spring give 10 x 3 x 2 x 2 = 120, so a winning landlord gets 240 and
    // each peasant -120. A hand without a bid counts as bid 1, and the shift stops at 20.
    int64_t unit = kBaseScore * std::max<uint32_t>(m_highestBid, 1) *
                   (int64_t(1) << std::min<uint32_t>(m_bombs, 20)) * (spring ? 2 : 1);
    for (int s = 0; s < 3; ++s) {
        bool isLandlord = s == ls;
        int64_t amount = isLandlord ? 2 * unit : unit;
        // Equal flags mean this seat is on the winning side: a peasant gains when the landlord
        // lost.
        int64_t expected = isLandlord == landlordWon ? amount : -amount;
        if (score.scores[static_cast<size_t>(s)] != expected)
            return false;
    }
    return true;
}
