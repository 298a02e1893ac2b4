/*
 * Drives one link to the lobby server from a timer on the frame server's loop. A tick connects
 * when a retry is due, moves the state from Connecting through Challenge and Hello to Ready, reads
 * what has arrived and ends overdue asks. Hand reports wait in a numbered queue until
 * acknowledged, so they can outlive a lost link, while running hands are kept in m_playing and
 * told anew after a welcome. A failed send or read sets the state to Down from inside the call, so
 * the loops here recheck it as they go.
 */
#include "servers/gamed/LobbyLink.h"

#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace gamed {

namespace {
constexpr NzFoundation::CzLogCategory kLinkLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::GamedLobbyLink);
constexpr uint32_t kBusyTickMs = 2;
constexpr uint32_t kIdleTickMs = 500;
constexpr int64_t kRetryMs = 1000;
constexpr size_t kMaxQueuedReports = 100000;
}

LobbyLink::LobbyLink(servers::FrameServer& frames, const servers::TicketKey& key, std::string source, std::string host,
                     uint16_t port, std::string caFile)
    : m_frames(frames), m_key(key), m_source(std::move(source)), m_host(std::move(host)), m_port(port),
      m_caFile(std::move(caFile))
{
}

// The pending timer holds this object's address, so it is cancelled here, while m_frames still
// exists. Asks still open are destroyed without an answer.
LobbyLink::~LobbyLink()
{
    m_stopped = true;
    if (m_timer)
        m_frames.cancel(m_timer);
    m_channel.close();
}

void LobbyLink::start()
{
    m_startedAt = m_frames.nowMs();
    arm();
}

// True until the link was first Ready or kFirstLinkMs has passed since start(); a link lost later
// does not make it true again. GameServer::handleJoin uses it to answer an expired ticket with
// "join again" rather than a refusal.
bool LobbyLink::starting() const
{
    return !m_everReady && m_frames.nowMs() < m_startedAt + kFirstLinkMs;
}

// Keeps at most one timer pending. An armed wait stays unless it is an idle one and there is work
// now, so calling this after any change is cheap.
void LobbyLink::arm()
{
    if (m_stopped)
        return;
    bool busy = m_state == State::Connecting || m_state == State::Challenge || m_state == State::Hello || !m_asks.empty()
        || (m_state == State::Ready && !m_reports.empty());
    if (m_armed && (m_armedBusy || !busy))
        return;
    if (m_armed)
        m_frames.cancel(m_timer); // an idle wait gives way to a busy one
    m_armed = true;
    m_armedBusy = busy;
    m_timer = m_frames.schedule(busy ? kBusyTickMs : kIdleTickMs, [this] {
        // Cleared before tick(), whose closing arm() would otherwise take this spent timer for a
        // pending one and stop the polling.
        m_armed = false;
        m_timer = 0;
        tick();
    });
}

void LobbyLink::tick()
{
    int64_t now = m_frames.nowMs();
    if (m_state == State::Down && now >= m_retryAt)
        connect();
    if (m_state == State::Connecting) {
        int r = m_channel.isConnected(0);
        if (r == 0) {
            m_state = State::Challenge;
            sendHello({}); // the lobby server answers with this connection's challenge
        } else if (r == -1) {
            linkLost("cannot connect to the lobby server");
        }
    }
    if (m_state == State::Challenge || m_state == State::Hello || m_state == State::Ready)
        receive();
    // Without a Ready link no answer can come, so open asks end now instead of at their deadlines.
    expireAsks(m_state != State::Ready);
    arm();
}

void LobbyLink::connect()
{
    m_channel.close();
    if (!m_caFile.empty()) {
        // TLS: connect and shake hands at once (this waits up to a second).
        std::string error;
        if (m_channel.connectTls(m_host.c_str(), m_port, m_caFile, 1000, &error) != 0) {
            NZ_WARN(kLinkLog, "[Warning] gamed: TLS link to the lobby server failed: %s\n", error.c_str());
            linkLost("cannot reach the lobby server");
            return;
        }
        m_state = State::Connecting; // isConnected() passes at once
        return;
    }
    if (m_channel.nonBlockConnect(m_host.c_str(), m_port) != 0) {
        linkLost("cannot reach the lobby server");
        return;
    }
    m_state = State::Connecting;
}

// Sent twice for each connection: first with an empty proof to draw the challenge, then with the
// proof computed from it.
void LobbyLink::sendHello(const std::string& proof)
{
    CmLinkHello hello;
    hello.source = NzFoundation::CzString(m_source.c_str());
    hello.proof = NzFoundation::CzString(proof.c_str());
    send(hello);
}

void LobbyLink::send(NzMessaging::CzCommand& command)
{
    NzMessaging::CzMessage message;
    message.setCommand(command);
    if (m_channel.send(message, 1000) != 0)
        linkLost("send to the lobby server failed");
}

void LobbyLink::receive()
{
    for (;;) {
        NzMessaging::CzMessage message;
        int r = m_channel.receive(message);
        if (r == NzMessaging::kChannelNoData)
            return;
        if (r != NzMessaging::kChannelOk) {
            linkLost("the lobby server closed the link");
            return;
        }
        while (NzMessaging::CzCommandPtr command = message.takeCommand()) {
            handle(*command);
            // Handling a command can send, directly or through an ask's callback, and so lose the
            // link; the rest of the message is then dropped.
            if (m_state == State::Down)
                return;
        }
    }
}

void LobbyLink::handle(NzMessaging::CzCommand& command)
{
    if (auto* challenge = dynamic_cast<CmLinkChallenge*>(&command)) {
        if (m_state != State::Challenge)
            return;
        m_state = State::Hello;
        sendHello(linkProof(m_key, m_source, challenge->challenge.utf8()));
    } else if (auto* welcome = dynamic_cast<CmLinkWelcome*>(&command)) {
        if (m_state != State::Hello)
            return;
        m_state = State::Ready;
        m_everReady = true;
        NZ_TRACE(kLinkLog, "gamed: linked to the lobby server as %s\n", m_source.c_str());
        // Whatever the lobby server applied is done; the rest goes again, in order.
        while (!m_reports.empty() && m_reports.front().number <= welcome->lastReport)
            m_reports.pop_front();
        // A number at or below lastReport would be dropped as applied at the next welcome, so
        // numbering moves past it: lastReport 40 makes the next report 41.
        if (m_nextReport <= welcome->lastReport)
            m_nextReport = welcome->lastReport + 1;
        // Nothing has been sent on this connection yet, so the reports left in the queue all count
        // as unsent.
        m_reportsSent = 0;
        pumpReports();
        if (m_state == State::Down)
            return;
        // The lobby server forgot the running hands with the old link.
        std::vector<CmLinkPlaying::Player> running;
        for (const auto& [user, chair] : m_playing)
            running.push_back({user, chair});
        sendPlaying(running, true);
    } else if (auto* user = dynamic_cast<CmLinkUser*>(&command)) {
        auto it = m_asks.find(user->sourceId);
        if (it == m_asks.end())
            return;
        // Taken out of m_asks before the call, so the answer runs once and may ask again.
        Ask ask = std::move(it->second);
        m_asks.erase(it);
        UserWord word;
        word.answered = true;
        word.known = user->known != 0;
        word.nickname = user->nickname;
        word.wealth = user->wealth;
        word.seated = user->seated != 0;
        ask.answer(word);
    } else if (auto* ack = dynamic_cast<CmLinkHandAck*>(&command)) {
        // An ack covers all numbers up to its own. With reports 5 to 9 queued and three sent, ack
        // 6 leaves 7 to 9 with one sent, and pumping goes on at 8.
        while (!m_reports.empty() && m_reports.front().number <= ack->number) {
            m_reports.pop_front();
            if (m_reportsSent > 0)
                --m_reportsSent;
        }
        pumpReports();
    }
}

// Keeps the reports and m_playing for the next link. Open asks are left to the next tick, so no
// callback runs from in here. A retry that fails while still Down logs no further warning.
void LobbyLink::linkLost(const char* why)
{
    if (m_state != State::Down)
        NZ_WARN(kLinkLog, "[Warning] gamed: %s; retrying\n", why);
    m_channel.close();
    m_state = State::Down;
    m_reportsSent = 0;
    m_retryAt = m_frames.nowMs() + kRetryMs;
}

void LobbyLink::pumpReports()
{
    // m_reportsSent is the index of the first unsent report. It is raised before send() runs, so
    // the reset to 0 in linkLost() stands when the send fails.
    while (m_state == State::Ready && m_reportsSent < m_reports.size() && m_reportsSent < kReportsInFlight)
        send(m_reports[m_reportsSent++]);
}

void LobbyLink::expireAsks(bool all)
{
    int64_t now = m_frames.nowMs();
    for (auto it = m_asks.begin(); it != m_asks.end();) {
        if (!all && it->second.deadline > now) {
            ++it;
            continue;
        }
        Ask ask = std::move(it->second);
        it = m_asks.erase(it);
        ask.answer(UserWord{});
    }
}

// The answer may run before this returns, when the link is not Ready. If the send fails, the ask
// is already stored and the next tick ends it with a default UserWord.
void LobbyLink::askUser(uint32_t userId, uint32_t chairId, UserAnswer answer)
{
    if (m_state != State::Ready) {
        answer(UserWord{});
        return;
    }
    CmLinkUserAsk ask;
    ask.requestId = m_nextRequest++;
    ask.userId = userId;
    ask.chairId = chairId;
    m_asks.emplace(ask.requestId, Ask{userId, std::move(answer), m_frames.nowMs() + kAskTimeoutMs});
    send(ask);
    arm();
}

void LobbyLink::reportHand(const std::vector<CmLinkHandReport::Seat>& seats)
{
    if (seats.empty())
        return;
    CmLinkHandReport report;
    report.number = m_nextReport++;
    report.seats = seats;
    if (m_reports.size() >= kMaxQueuedReports) {
        NZ_WARN(kLinkLog, "[Warning] gamed: the lobby server is away too long; an old hand report is dropped\n");
        m_reports.pop_front();
        // The dropped report was among the sent ones, so the index of the first unsent moves down
        // with the queue.
        if (m_reportsSent > 0)
            --m_reportsSent;
    }
    m_reports.push_back(report);
    pumpReports();
    arm();
}

void LobbyLink::reportPlaying(const std::vector<CmLinkPlaying::Player>& players, bool running)
{
    std::vector<CmLinkPlaying::Player> told;
    for (const CmLinkPlaying::Player& player : players) {
        // m_playing is updated whatever the link's state, as the next welcome resends it. An end
        // is told only for a user listed as playing, so a seat freed after its hand was scored
        // sends nothing more.
        if (running) {
            m_playing[player.userId] = player.chairId;
            told.push_back(player);
        } else if (m_playing.erase(player.userId) != 0) {
            told.push_back({player.userId, 0});
        }
    }
    if (m_state == State::Ready)
        sendPlaying(told, running);
}

void LobbyLink::sendPlaying(const std::vector<CmLinkPlaying::Player>& players, bool running)
{
    for (size_t from = 0; from < players.size() && m_state == State::Ready; from += CmLinkPlaying::kMaxUsers) {
        CmLinkPlaying playing;
        playing.running = running ? 1 : 0;
        size_t to = std::min(players.size(), from + CmLinkPlaying::kMaxUsers);
        playing.players.assign(players.begin() + static_cast<std::ptrdiff_t>(from),
                               players.begin() + static_cast<std::ptrdiff_t>(to));
        send(playing);
    }
}

// Not queued like a hand report: unless the link is Ready, the notice is dropped.
void LobbyLink::reportSeatLeft(uint32_t userId, uint32_t chairId)
{
    if (m_state != State::Ready)
        return;
    CmLinkSeatLeft left;
    left.userId = userId;
    left.chairId = chairId;
    send(left);
}

}
