#pragma once
// The game server's link to the lobby server, which owns accounts and
// seatings: a connection of its own to the lobby port, proven by signing the
// connection's challenge with the servers' shared key. Through it the game
// server learns, for each join, the user's wealth (for the 3006 refusal and
// the seat list) and whether the lobby seats him at that chair now, and
// reports each hand's score changes. Reports are numbered and kept until the
// lobby server acknowledges them, and sent again after a lost link, a few at
// a time; the lobby server applies each number once. It also tells which
// users are in a running hand (the lobby's 2009 refusal).
//
// Runs on the game server's loop thread, polled by a timer of that loop:
// every few milliseconds while something is awaited, twice a second otherwise.

#include "servers/common/FrameServer.h"
#include "servers/common/LinkCommands.h"
#include "servers/common/SeatTicket.h"

#include "foundation/core/CzString.h"
#include "foundation/messaging/CzMsgChannel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace gamed {

class LobbyLink {
public:
    // The lobby's word on a user; answered false when the link went down or
    // no answer came in time.
    struct UserWord {
        bool answered = false;
        bool known = false;
        NzFoundation::CzString nickname;
        int64_t wealth = 0;
        bool seated = false; // the chair asked about is his in the lobby now
    };
    using UserAnswer = std::function<void(const UserWord& word)>;
    static constexpr int64_t kAskTimeoutMs = 2000;
    // Reports sent and not yet acknowledged, at most: a backlog goes out at
    // the pace the lobby server takes it.
    static constexpr size_t kReportsInFlight = 16;
    // How long after start the first link may take before the lobby server
    // counts as away.
    static constexpr int64_t kFirstLinkMs = 10000;

    // caFile: the lobby server speaks TLS, and its certificate must chain to this CA.
    LobbyLink(servers::FrameServer& frames, const servers::TicketKey& key, std::string source, std::string host,
              uint16_t port, std::string caFile = {});
    ~LobbyLink();
    LobbyLink(const LobbyLink&) = delete;
    LobbyLink& operator=(const LobbyLink&) = delete;

    void start();
    // The lobby server accepted the link.
    bool ready() const { return m_state == State::Ready; }
    // The first link since start is still being made: a moment more and the
    // lobby server can be asked.
    bool starting() const;
    // The answer comes on the loop thread: from the lobby server, or
    // unanswered when the link goes down or no answer comes in time.
    // chairId: the chair whose seating to check (0: none).
    void askUser(uint32_t userId, uint32_t chairId, UserAnswer answer);
    void reportHand(const std::vector<CmLinkHandReport::Seat>& seats);
    // Users whose hand began (running) or ended. The lobby server keeps them
    // at their chairs meanwhile; it hears again of every running hand after a
    // lost link. Ends of users it was not told of are not sent.
    void reportPlaying(const std::vector<CmLinkPlaying::Player>& players, bool running);
    // The user gave up the seat of this chair. Not kept for a later link: by
    // then the lobby has its own word from the player.
    void reportSeatLeft(uint32_t userId, uint32_t chairId);
    size_t unacknowledged() const { return m_reports.size(); }

private:
    enum class State { Down, Connecting, Challenge, Hello, Ready };
    struct Ask {
        uint32_t userId;
        UserAnswer answer;
        int64_t deadline;
    };

    void tick();
    void arm();
    void connect();
    void receive();
    void handle(NzMessaging::CzCommand& command);
    void send(NzMessaging::CzCommand& command);
    void linkLost(const char* why);
    void expireAsks(bool all);
    void sendPlaying(const std::vector<CmLinkPlaying::Player>& players, bool running);
    void sendHello(const std::string& proof);
    // Sends reports not yet sent on this link, while few are unacknowledged.
    void pumpReports();

    servers::FrameServer& m_frames;
    const servers::TicketKey& m_key;
    std::string m_source;
    std::string m_host;
    uint16_t m_port;
    std::string m_caFile;
    NzMessaging::CzMsgChannel m_channel;
    State m_state = State::Down;
    int64_t m_retryAt = 0;
    bool m_armed = false;
    bool m_armedBusy = false;
    bool m_stopped = false;
    bool m_everReady = false;
    int64_t m_startedAt = 0;
    servers::TimerQueue::TimerId m_timer = 0;
    uint32_t m_nextRequest = 1;
    std::map<uint32_t, Ask> m_asks; // by request number
    std::deque<CmLinkHandReport> m_reports;
    size_t m_reportsSent = 0; // of m_reports, from the front, sent on this link
    uint64_t m_nextReport = 1;
    std::unordered_map<uint32_t, uint32_t> m_playing; // user id -> chair id, while a hand runs
};

}
