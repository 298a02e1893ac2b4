#include "LordTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzByteQueue.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzSocket.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"
#include "platform/os/Net.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

LordTestClient::LordTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
    : m_port(port), m_userId(userId), m_key(key)
{
}

LordTestClient::~LordTestClient()
{
    disconnect();
}

bool LordTestClient::connect()
{
    m_closed = false;
    m_in.dropFront(m_in.size());
    if (m_channel.connect(platform::net::loopbackAddress(), m_port) != 0)
        return false;
    platform::net::setNonBlocking(m_channel.fd(), true);
    return true;
}

void LordTestClient::disconnect()
{
    m_channel.close();
    m_closed = true;
}

int LordTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return m_channel.send(message, 1000);
}

int LordTestClient::sendRaw(const std::vector<uint8_t>& bytes)
{
    NzMessaging::CzSocket socket(m_channel.fd());
    size_t sent = 0;
    int r = socket.send(bytes.data(), bytes.size(), sent, 1000);
    socket.detach();
    return r;
}

std::string LordTestClient::ticketFor(uint32_t tableId, uint32_t seat) const
{
    servers::SeatClaim claim{m_userId, tableId * 10000 + seat, static_cast<uint64_t>(std::time(nullptr)) + 600};
    return m_key.sign(claim);
}

void LordTestClient::join(uint32_t tableId, uint32_t seat)
{
    joinWithTicket(tableId, seat, ticketFor(tableId, seat));
}

void LordTestClient::joinWithTicket(uint32_t tableId, uint32_t seat, const std::string& ticket)
{
    joinAs(tableId * 10000 + seat, seat, ticket);
}

void LordTestClient::joinAs(uint32_t chairId, uint32_t index, const std::string& ticket)
{
    m_seat = index & 0xFF;
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    join.m_index = index;
    join.m_checkString = NzFoundation::CzString(ticket.c_str());
    send(join);
}

void LordTestClient::ready()
{
    CmGameReady ready;
    ready.setUserId(m_userId);
    send(ready);
}

void LordTestClient::quit()
{
    CmQuitGame quit;
    send(quit);
}

bool LordTestClient::poll()
{
    if (m_closed)
        return false;
    // Everything waiting in one or two reads; the load tool polls thousands of
    // clients from one loop, so each poll costs as few calls as it can.
    uint8_t buffer[16 * 1024];
    for (;;) {
        platform::net::IoResult r = platform::net::recvSome(m_channel.fd(), buffer, sizeof buffer);
        if (r.status == platform::net::IoStatus::Done) {
            m_in.append(buffer, r.bytes);
            if (r.bytes < sizeof buffer)
                break;
            continue;
        }
        if (r.status != platform::net::IoStatus::WouldBlock)
            m_closed = true;
        break;
    }
    for (;;) {
        int r = NzMessaging::takeFrame(m_in, m_message);
        if (r != 0) {
            if (r != NzMessaging::kChannelNoData)
                m_closed = true;
            break;
        }
        while (auto command = m_message.takeCommand()) {
            handle(*command);
            if (onCommand)
                onCommand(*command);
        }
    }
    if (autoPlay && !m_closed)
        act();
    return !m_closed;
}

bool LordTestClient::pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (!poll() && !done())
            return false;
        if (m_channel.isValid())
            platform::net::waitReadable(m_channel.fd(), 5);
    }
    return true;
}

int LordTestClient::seatIndexOf(uint32_t userId) const
{
    for (int s = 0; s < 3; ++s)
        if (seatUsers[static_cast<size_t>(s)] == userId)
            return s;
    return -1;
}

uint32_t LordTestClient::nextAfter(uint32_t userId) const
{
    int s = seatIndexOf(userId);
    return s < 0 ? 0 : seatUsers[static_cast<size_t>((s + 1) % 3)];
}

void LordTestClient::handle(NzMessaging::CzCommand& command)
{
    if (auto* reply = dynamic_cast<CmJoinGameCmdOp*>(&command)) {
        ++joinReplies;
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = reply->m_seats[s];
        return;
    }
    if (auto* notice = dynamic_cast<CmThrownMsg*>(&command)) {
        notices.push_back(notice->m_msgId);
        if (notice->m_msgId == 3090)
            m_actedThisTurn = false; // refused: think again
        return;
    }
    if (auto* start = dynamic_cast<CgLordStart*>(&command)) {
        ++handsStarted;
        m_running = true;
        m_bidding = true;
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = start->seatUserIds[s];
        m_hand = start->seatHand(static_cast<uint32_t>(std::max(0, seatIndexOf(m_userId))));
        for (uint32_t s = 0; s < 3; ++s) {
            m_cardsLeft[s] = start->seatHand(s).count();
            if (seatUsers[s] != m_userId)
                for (const lord::CCard& c : start->seatHand(s))
                    othersSeenCards.push_back(c);
        }
        m_lastPlay.clear();
        m_lastPlayer = 0;
        m_bids.deal(seatUsers[0], seatUsers[1], seatUsers[2]);
        m_current = 0;
        return;
    }
    if (auto* first = dynamic_cast<CgLordFirstCallMu*>(&command)) {
        m_bids.firstBidder(first->userId());
        m_current = first->userId();
        m_actedThisTurn = false;
        return;
    }
    if (auto* bid = dynamic_cast<CgLordCallMu*>(&command)) {
        ++movesSeen;
        m_bids.bid(bid->userId, bid->bid);
        m_current = m_bids.bidder();
        m_actedThisTurn = false;
        return;
    }
    if (auto* passBid = dynamic_cast<CgLordGiveUpCallMu*>(&command)) {
        ++movesSeen;
        m_bids.pass(passBid->userId());
        m_current = m_bids.bidder();
        m_actedThisTurn = false;
        return;
    }
    if (auto* decided = dynamic_cast<CgLordDecideLord*>(&command)) {
        m_bidding = false;
        if (int s = seatIndexOf(decided->landlordId); s >= 0)
            m_cardsLeft[static_cast<size_t>(s)] += 3;
        if (decided->landlordId == m_userId)
            for (const lord::CCard& c : decided->bottomCards)
                m_hand.add(c);
        m_current = decided->landlordId;
        m_lastPlayer = decided->landlordId;
        m_lastPlay.clear();
        m_actedThisTurn = false;
        return;
    }
    if (auto* discard = dynamic_cast<CgLordDiscard*>(&command)) {
        ++movesSeen;
        m_lastPlay = discard->play();
        m_lastPlayer = discard->userId;
        if (discard->userId == m_userId)
            for (const lord::CCard& c : m_lastPlay)
                m_hand.remove(c);
        m_current = nextAfter(discard->userId);
        m_actedThisTurn = false;
        if (int s = seatIndexOf(discard->userId); s >= 0) {
            uint32_t& left = m_cardsLeft[static_cast<size_t>(s)];
            left -= std::min(left, m_lastPlay.count());
            if (left == 0)
                m_running = false; // the scores follow
        }
        return;
    }
    if (auto* pass = dynamic_cast<CgLordGiveUpDiscard*>(&command)) {
        ++movesSeen;
        m_current = nextAfter(pass->userId());
        m_actedThisTurn = false;
        return;
    }
    if (dynamic_cast<CmGameEnd*>(&command)) {
        ++handsEnded;
        m_running = false;
        return;
    }
    if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
        ++scoresSeen;
        for (size_t s = 0; s < 3; ++s)
            lastScores[s] = score->scores[s];
        return;
    }
    if (dynamic_cast<CmNextGameCanStart*>(&command)) {
        if (autoReady)
            ready();
        return;
    }
    if (auto* info = dynamic_cast<CgCurGameInfo*>(&command)) {
        const lord::LordGameState& st = info->state;
        // At a hand's end the server shows every remaining card in the same
        // image: one seat's hand is empty then. It changes no turn.
        bool handOverReveal = st.phase == lord::LordPhase::Playing
            && std::any_of(st.seats.begin(), st.seats.end(),
                           [](const lord::SeatHand& s) { return s.userId != 0 && s.hand.empty(); });
        if (handOverReveal) {
            ++reveals;
            return;
        }
        ++snapshots;
        lastSnapshot = st;
        for (uint32_t s = 0; s < 3; ++s)
            seatUsers[s] = st.seats[s].userId;
        int own = seatIndexOf(m_userId);
        m_hand = own >= 0 ? st.seats[static_cast<size_t>(own)].hand : lord::CardList();
        m_running = st.phase != lord::LordPhase::Idle;
        m_bidding = st.phase == lord::LordPhase::Bidding;
        m_lastPlay = st.lastPlay;
        m_lastPlayer = st.lastPlayerId;
        m_current = st.currentPlayerId;
        m_bids.restore(st);
        for (uint32_t s = 0; s < 3; ++s)
            m_cardsLeft[s] = st.seats[s].hand.count();
        m_actedThisTurn = false;
        return;
    }
}

void LordTestClient::sendMove(NzMessaging::CzCommand& move)
{
    if (onMoveSent)
        onMoveSent(move);
    send(move);
}

void LordTestClient::act()
{
    if (!m_running || m_current != m_userId || m_actedThisTurn)
        return;
    m_actedThisTurn = true;
    ++movesMade;
    if (m_bidding) {
        uint32_t highest = m_bids.highestBid();
        uint32_t points = chooseBid ? chooseBid(highest) : highest == 0 ? 1 : 0;
        if (points != 0) {
            CgLordCallMu bid;
            bid.bid = points;
            bid.userId = m_userId;
            sendMove(bid);
        } else {
            CgLordGiveUpCallMu pass;
            pass.setUserId(m_userId);
            sendMove(pass);
        }
        return;
    }
    lord::CardList hand = m_hand;
    lord::CardList choice;
    bool leads = m_lastPlayer == m_userId || m_lastPlay.empty();
    hand.findBigger(leads ? lord::CardList() : m_lastPlay, choice);
    if (choice.empty()) {
        CgLordGiveUpDiscard pass;
        pass.setUserId(m_userId);
        sendMove(pass);
        return;
    }
    CgLordDiscard play;
    play.userId = m_userId;
    play.setPlay(choice);
    sendMove(play);
}
