#pragma once
// The lobby server: players log in, move between areas, rooms and chairs,
// ask who is where and who somebody is, and hear of the others in their room.
// Game servers connect to the same port over a link of their own (see
// LinkCommands.h) to learn users' wealth and report each hand's scores.
//
// A connection's user is the account its login proved; user ids in frame
// headers are never trusted. A second login of an account drops the older
// connection. Password checks run on worker threads (LoginWorkers); all the
// rest runs on the loop thread of run().
//
// Refusals are CmThrownMsg codes: 2001 wrong name or password, 2005 the room
// is full, 2009 the player's game is not over, 1002 the game server cannot be
// reached, and the codes below. A login is refused with 2012 when wrong
// passwords came too often, and with 2013 when the server is too busy to
// check it (no password was wrong): the lobby tells the two apart.

#include "servers/lobbyd/AccountStore.h"
#include "servers/lobbyd/GuessLimiter.h"
#include "servers/lobbyd/LobbyConfig.h"
#include "servers/lobbyd/LoginWorkers.h"
#include "servers/lobbyd/Occupancy.h"
#include "servers/common/FrameServer.h"
#include "servers/common/MatchRounds.h"
#include "servers/common/SeatTicket.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CgLocationMgr;
class CmLogin;
class CmLocationChange;
class CmAutoEnterServiceLocation;
class CmUserInfo;
class CmSrvInfo;
class CmLinkHello;
class CmLinkUserAsk;
class CmLinkHandReport;
class CmLinkPlaying;
class CmLinkSeatLeft;

namespace lobbyd {

using Connection = servers::FrameConnection;

class LobbyServer : public servers::FrameServerHandler {
public:
    enum Refusal : uint32_t {
        kGameServerDown = 1002,
        kBadLogin = 2001,
        kChairTaken = 2003,
        kRoomFull = 2005,
        kNotInRoom = 2007,
        kGameNotOver = 2009,
        kNoSuchPlace = 2010,
        kTooManyGuesses = 2012, // wrong passwords too often: the next check must wait
        kBusy = 2013,           // the password checks' queue cannot take the login now
        kNoMatchRight = 2014, // a match seat without the right to play in that stage
    };
    // Match stages a player may play in: the right to play the first to the
    // fourth round (the even stages between are "knocked out", 9 "won").
    static bool mayPlayMatch(uint32_t stage) { return servers::mayPlayMatch(stage); }
    // User states of group 16.
    enum UserState : uint8_t { kOnline = 1, kWaiting = 2, kPlaying = 3, kInMatch = 4, kWaitingInMatch = 5, kOffline = 6 };

    LobbyServer(LobbyConfig config, std::unique_ptr<AccountStore> store, const CgLocationMgr& tree,
                servers::TicketKey key, std::map<std::string, GamedEndpoint> gamed);
    ~LobbyServer() override;

    // Binds the lobby port; an address other than loopback speaks TLS 1.3
    // with the configured certificate. False with a reason when it cannot.
    bool listen(std::string* error = nullptr);
    uint16_t port() const { return m_frames.port(); }
    void run() { m_frames.run(); }
    void stop() { m_frames.stop(); }
    servers::FrameServer& frames() { return m_frames; }
    // Wrong passwords counted here slow down guessing; the web service's
    // token form shares the count.
    void shareGuesses(std::shared_ptr<GuessLimiter> guesses) { m_guesses = std::move(guesses); }
    GuessLimiter& guesses() { return *m_guesses; }
    // The password checks, which the web service's token form shares: one
    // bound on the hashes running at once for both doors.
    void shareLoginWorkers(std::shared_ptr<LoginWorkers> workers) { m_workers = std::move(workers); }

    // In-process only (the fuzz target and the benchmarks): signs the connection
    // in as the named account without a password check. False when there is none.
    bool signInWithoutPassword(Connection& conn, const std::string& name);
    // In-process only (the fuzz target): makes the connection a game server's
    // link from source without the challenge and proof.
    void linkWithoutProof(Connection& conn, const std::string& source);

    // servers::FrameServerHandler
    void onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId) override;
    void onClosed(Connection& conn) override;

private:
    struct Session;
    struct PendingLogin {
        uint64_t connectionId;
        uint32_t requestId;
        Account account;
        std::string name;    // as typed; empty for a sign-in without a password
        std::string address; // of the connection
    };

    // Login and leaving (LobbyServer.cpp).
    void handleLogin(Connection& conn, Session& session, CmLogin& login);
    void pollLogins();
    void finishLogin(const PendingLogin& pending, bool ok);
    // The pending login's check was given back unchecked.
    void answerBusy(const PendingLogin& pending);
    LoginWorkers& workers();
    void dropConnection(Connection& conn, const char* why);
    void refuse(Connection& conn, uint32_t requestId, uint32_t code, const char* why);
    Session& sessionOf(Connection& conn);
    Connection* online(uint32_t userId) const;

    // Moves (LobbyMoves.cpp).
    void handleMove(Connection& conn, Session& session, const CmLocationChange& move);
    void handleQuickJoin(Connection& conn, Session& session, const CmAutoEnterServiceLocation& ask);
    void moveTo(Connection& conn, Session& session, uint32_t location);
    void seat(Connection& conn, Session& session, uint32_t chairId, uint32_t requestId);
    // The seat's answer, or held while the configured hold file exists.
    void answerSeat(Connection& conn, CmSrvInfo& reply);
    void sendHeldSeats();
    std::optional<GamedEndpoint> gameServerOf(uint32_t location);
    // The game of the service a location lies in ("lord", "mahjong"); empty for none.
    std::string gameOf(uint32_t location) const;
    void pushPresence(uint32_t roomId, const Session& subject, uint8_t state);
    // A seat asked for in a match room (LobbyMatches.cpp).
    void enterMatch(Connection& conn, Session& session, uint32_t chairId, uint32_t requestId);
    uint8_t matchStateOf(const Session& session) const;
    // A reported hand played at a match table moves its players' stages on;
    // those online hear of their new stage.
    void settleMatchRound(const CmLinkHandReport& report);

    // Questions (LobbyQueries.cpp).
    void handleQuery(Connection& conn, Session& session, NzMessaging::CzCommand& command);
    void answerUserInfo(Connection& conn, const Session& session, const CmUserInfo& ask);

    // The game servers' link (LobbyLink.cpp).
    void handleLink(Connection& conn, Session& session, NzMessaging::CzCommand& command);
    void linkHello(Connection& conn, Session& session, const CmLinkHello& hello);
    void linkUser(Connection& conn, const CmLinkUserAsk& ask);
    void linkReport(Connection& conn, const Session& session, const CmLinkHandReport& report);
    void linkPlaying(const Session& session, const CmLinkPlaying& playing);
    void linkSeatLeft(const Session& session, const CmLinkSeatLeft& left);
    void linkClosed(Connection& conn, const Session& session);
    // Whether the chair is the user's now: he sits there, or his hand runs there.
    bool seatedAt(uint32_t userId, uint32_t chairId) const;
    // The game server that hosts the chair's table: the link it was given
    // to, else one of the game's links, which then keeps it. Null for none.
    Connection* hostLinkOf(uint32_t chairId);
    // The chair where the user's hand runs, as the game servers tell; 0 when none.
    uint32_t playingAt(uint32_t userId) const;
    // The user playing a hand at the chair; 0 when none.
    uint32_t playingOn(uint32_t chairId) const;
    void forgetPlaying(const std::string& source);
    uint8_t stateOf(const Session& session) const;

    std::string ticketFor(const Account& account, uint32_t location) const;

    LobbyConfig m_config;
    std::unique_ptr<AccountStore> m_store;
    const CgLocationMgr& m_tree;
    Occupancy m_occupancy;
    servers::TicketKey m_key;
    std::map<std::string, GamedEndpoint> m_gamed;
    servers::FrameServer m_frames;
    std::shared_ptr<LoginWorkers> m_workers;
    std::shared_ptr<GuessLimiter> m_guesses = std::make_shared<GuessLimiter>();
    bool m_pollArmed = false;
    uint64_t m_nextJob = 1;
    std::unordered_map<uint64_t, PendingLogin> m_pending;            // by job
    std::unordered_map<uint64_t, std::unique_ptr<Session>> m_sessions; // by connection id
    std::unordered_map<uint64_t, Connection*> m_connections;          // by connection id
    std::unordered_map<uint32_t, Connection*> m_online;               // by user id
    // Several game servers may serve one game: each link is known by its
    // source ("game@host:port"), and each table is hosted by one of them.
    std::map<std::string, Connection*> m_links;                       // by source
    std::map<std::string, GamedEndpoint> m_announced;                 // by source, from the links
    std::unordered_map<uint32_t, std::string> m_tableHosts;           // table id -> source
    // Users in a running hand, by user id: the chair and the game server's link.
    struct Playing {
        uint32_t chairId = 0;
        std::string source;
    };
    std::unordered_map<uint32_t, Playing> m_playing;
    std::unordered_map<uint32_t, uint32_t> m_playingChairs; // chair id -> user id
    std::vector<Connection*> m_fanout;                                // recipients of one push, reused
    struct HeldSeat {
        uint64_t connectionId = 0;
        uint32_t requestId = 0, address = 0, port = 0, chairId = 0;
        std::string ticket;
    };
    std::vector<HeldSeat> m_heldSeats;
};

}
