/*
 * Takes connections from their first command to their close: it checks logins, signs players in,
 * routes commands by the session's role and clears up afterwards. A login passes from onCommand()
 * through handleLogin() to the worker threads; pollLogins() collects the result on the loop thread
 * and hands it to finishLogin() or answerBusy(). Meanwhile it waits in m_pending under its job
 * ticket and names its connection by id, not by pointer, because the connection may close first. A
 * player's role goes from New to LoggingIn to Player, or back to New on a refusal; a game server's
 * goes from New to Link.
 */
#include "servers/lobbyd/LobbyServer.h"

#include "servers/lobbyd/LobbySession.h"
#include "servers/common/LinkCommands.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Net.h"
#include "platform/os/TlsStream.h"
#include "foundation/core/LogModules.h"

namespace lobbyd {

namespace {
constexpr NzFoundation::CzLogCategory kLobbyLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Servers, NzFoundation::LogModule::LobbyServer);
// Failed logins one connection may try before it is dropped.
constexpr uint32_t kMaxFailedLogins = 5;
// Refusals of odd input one connection may earn before it is dropped.
constexpr uint32_t kMaxRefusals = 64;
// Delay before finished password checks are collected, and between polls while checks are
// outstanding.
constexpr uint32_t kLoginPollMs = 2;
}

// The tree is kept by reference, so it must outlive the server. The options of m_frames read
// m_config, not the moved-from argument, which works because m_config is declared, and so
// initialised, first.
LobbyServer::LobbyServer(LobbyConfig config, std::unique_ptr<AccountStore> store, const CgLocationMgr& tree,
                         servers::TicketKey key, std::map<std::string, GamedEndpoint> gamed)
    : m_config(std::move(config)), m_store(std::move(store)), m_tree(tree), m_occupancy(tree), m_key(std::move(key)),
      m_gamed(std::move(gamed)),
      m_frames(*this, servers::FrameServerOptions{"lobbyd", m_config.maxFramesPerSecond, m_config.quiet, m_config.limits,
                                                      m_config.fanOutThreads})
{
}

// Defined here because the header only declares Session, and destroying m_sessions needs the full
// type.
LobbyServer::~LobbyServer() = default;

bool LobbyServer::listen(std::string* error)
{
    std::string why;
    if (m_config.wantsTls()) {
        auto context = platform::net::TlsContext::server(m_config.tlsCert, m_config.tlsKey, why);
        if (!context) {
            if (error)
                *error = why;
            return false;
        }
        // Handed over before the port opens, so that the first connection already meets TLS.
        m_frames.useTls(std::move(context));
    }
    if (!m_frames.listen(m_config.bindAddress, m_config.port)) {
        if (error)
            *error = "cannot listen on " + m_config.bindAddress + ":" + std::to_string(m_config.port);
        return false;
    }
    return true;
}

// Creates the session on first use and enters the connection in m_connections, where finishLogin()
// looks for it. The session sits behind a unique_ptr, so the raw pointer in context stays good
// when the map rehashes.
LobbyServer::Session& LobbyServer::sessionOf(Connection& conn)
{
    if (!conn.context) {
        auto session = std::make_unique<Session>();
        conn.context = session.get();
        m_sessions[conn.id] = std::move(session);
        m_connections[conn.id] = &conn;
    }
    return *static_cast<Session*>(conn.context);
}

Connection* LobbyServer::online(uint32_t userId) const
{
    auto it = m_online.find(userId);
    return it == m_online.end() ? nullptr : it->second;
}

void LobbyServer::onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    Session& session = sessionOf(conn);
    switch (session.role) {
    case Session::Role::New:
        if (auto* login = dynamic_cast<CmLogin*>(&command)) {
            handleLogin(conn, session, *login);
        } else if (auto* hello = dynamic_cast<CmLinkHello*>(&command)) {
            linkHello(conn, session, *hello);
            // The role tells whether linkHello() accepted the link; only then is the budget
            // raised.
            if (session.role == Session::Role::Link) {
                m_frames.settle(conn);
                // A game server speaks for all its tables: its link keeps a
                // budget of its own, not a player's.
                conn.workPerSecond = 1000000;
            }
        } else {
            m_frames.logRefusal(&conn, "command before login");
            dropConnection(conn, "not logged in");
        }
        return;
    case Session::Role::LoggingIn:
        m_frames.logRefusal(&conn, "command while the login is checked; ignored");
        if (++session.refusals > kMaxRefusals)
            dropConnection(conn, "too many refusals");
        return;
    case Session::Role::Link:
        handleLink(conn, session, command);
        return;
    case Session::Role::Player:
        break;
    }
    // The frame header's user id is the sender's claim; the connection's login decides.
    if (headerUserId != conn.userId) {
        // Below the limit the command is still carried out, for the user who logged in on this
        // connection.
        m_frames.logRefusal(&conn, "frame header names another user; the connection keeps its user");
        if (++session.refusals > kMaxRefusals) {
            dropConnection(conn, "too many refusals");
            return;
        }
    }
    // handleQuery() must come last, since it counts a command it does not know as a refusal.
    if (auto* move = dynamic_cast<CmLocationChange*>(&command))
        handleMove(conn, session, *move);
    else if (auto* quick = dynamic_cast<CmAutoEnterServiceLocation*>(&command))
        handleQuickJoin(conn, session, *quick);
    else if (dynamic_cast<CmLogin*>(&command))
        refuse(conn, command.requestId, kBadLogin, "second login on one connection");
    else
        handleQuery(conn, session, command);
}

// Does the quick checks on the loop thread and leaves the hashing to a worker. A login turned away
// before it is queued leaves the role at New, so the player may try again unless the refusal limit
// drops him.
void LobbyServer::handleLogin(Connection& conn, Session& session, CmLogin& login)
{
    std::string name = login.userName.utf8();
    std::string address = platform::net::dottedAddress(conn.peerAddress);
    std::optional<Account> account = m_store->findByName(name);
    const std::optional<uint32_t> standing = account ? m_store->standingAt(account->id, address) : std::nullopt;
    const bool ownersAddress = standing.has_value();
    // admit() counts the attempt as a wrong guess in advance. Later, unchecked() takes it back
    // when no password was tried, succeeded() when it was right, and a wrong password lets it
    // stand. A wait above zero turns the login away before any hashing.
    if (m_guesses->admit(name, address, ownersAddress).count() > 0) {
        login.password.text().assign(login.password.length(), u'\0');
        refuse(conn, login.requestId, kTooManyGuesses, "wrong passwords too often; the next check must wait");
        if (++session.refusals > kMaxRefusals)
            dropConnection(conn, "too many refusals");
        return;
    }
    // A name without an account (or a robot's, which nobody may log in with)
    // is checked against a stand-in hash, like a wrong password in all but
    // the answer: it waits its turn and is refused as busy alike.
    const bool checkable = account && !account->robot;
    PendingLogin pending{conn.id, login.requestId, checkable ? *account : Account{}, name, address};
    LoginWorkers::Job job;
    job.ticket = m_nextJob++;
    job.address = conn.peerAddress;
    job.account = pending.account.id;
    // Only the account's own addresses take the known line: one any account
    // logged in from is cheap to come by.
    job.known = checkable && ownersAddress;
    job.standing = job.known ? *standing : 0;
    job.hash = checkable ? account->passwordHash : workers().standInHash();
    job.password = login.password.utf8();
    // The job has its own copy by now, so the clear text in the command is overwritten.
    login.password.text().assign(login.password.length(), u'\0');
    const LoginWorkers::Submitted submitted = workers().submit(std::move(job));
    if (submitted != LoginWorkers::Submitted::Queued) {
        // No password was tried.
        m_guesses->unchecked(name, address);
        refuse(conn, login.requestId, kBusy,
               submitted == LoginWorkers::Submitted::AddressFull      ? "too many logins waiting from one address"
                   : submitted == LoginWorkers::Submitted::AccountWaiting ? "a login of the account waits already"
                                                                          : "login queue full");
        return;
    }
    // A player who has sent his login keeps his connection while it waits
    // for its check, however many new ones arrive.
    m_frames.keepPlace(conn, true);
    session.role = Session::Role::LoggingIn;
    // The job was moved away, so its ticket is worked out again: ticket 7 left m_nextJob at 8.
    // Filing the login after submit() is in time, because pollLogins() takes results on this same
    // thread.
    session.loginJob = m_nextJob - 1;
    m_pending.emplace(m_nextJob - 1, std::move(pending));
    if (!m_pollArmed) {
        m_pollArmed = true;
        m_frames.schedule(kLoginPollMs, [this] { pollLogins(); });
    }
}

// Builds the pool on first use unless shareLoginWorkers() gave one. Sharing must come before the
// first login: a later swap would leave queued jobs in the old pool, where pollLogins() no longer
// looks.
LoginWorkers& LobbyServer::workers()
{
    if (!m_workers)
        m_workers = std::make_shared<LoginWorkers>(m_config.loginThreads, m_config.hashCost);
    return *m_workers;
}

// Goes past the guess limiter and the workers straight to finishLogin(). sessionOf() has to run
// first, as it enters the connection in m_connections, without which finishLogin() would return
// with nothing done. The login reply carries request id 0.
bool LobbyServer::signInWithoutPassword(Connection& conn, const std::string& name)
{
    std::optional<Account> account = m_store->findByName(name);
    if (!account)
        return false;
    sessionOf(conn).role = Session::Role::LoggingIn;
    finishLogin(PendingLogin{conn.id, 0, *account, {}, {}}, true);
    return true;
}

void LobbyServer::pollLogins()
{
    // The timer that led here is spent. The flag is set again below only while checks are
    // outstanding; otherwise the next handleLogin() arms a new timer.
    m_pollArmed = false;
    for (LoginWorkers::Job& job : workers().takeDone()) {
        auto it = m_pending.find(job.ticket);
        if (it == m_pending.end())
            continue;
        PendingLogin pending = std::move(it->second);
        m_pending.erase(it);
        if (job.refused) {
            m_guesses->unchecked(pending.name, pending.address);
            answerBusy(pending);
            continue;
        }
        bool ok = job.ok && pending.account.id != 0;
        // A wrong guess was counted when it was let through, even if the
        // guesser has gone meanwhile; a good one is taken back.
        if (ok) {
            m_guesses->succeeded(pending.name, pending.address);
            m_store->rememberLoginAddress(pending.account.id, pending.address);
            if (!job.newHash.empty())
                m_store->setPasswordHash(pending.account.id, job.newHash);
        }
        finishLogin(pending, ok);
    }
    if (workers().outstanding() > 0) {
        m_pollArmed = true;
        m_frames.schedule(kLoginPollMs, [this] { pollLogins(); });
    }
}

// The order of a sign-in matters: the older connection of the account is told and dropped, which
// frees its seat, then this one takes the entry in m_online, and only then do the reply and the
// welcome go out.
void LobbyServer::finishLogin(const PendingLogin& pending, bool ok)
{
    auto found = m_connections.find(pending.connectionId);
    if (found == m_connections.end())
        return; // gone while its password was checked
    Connection& conn = *found->second;
    Session& session = sessionOf(conn);
    if (!ok) {
        m_frames.keepPlace(conn, false);
        session.role = Session::Role::New;
        refuse(conn, pending.requestId, kBadLogin, "wrong name or password");
        // He may retry on the same connection, but the fifth wrong password drops it, after its
        // refusal was sent.
        if (++session.failedLogins >= kMaxFailedLogins)
            dropConnection(conn, "too many failed logins");
        return;
    }
    // The account may have changed while its password was checked.
    std::optional<Account> fresh = m_store->findById(pending.account.id);
    session.account = fresh.value_or(pending.account);
    if (Connection* older = online(session.account.id)) {
        CmSysMsg notice;
        notice.text = NzFoundation::CzString("您的账号已在别处登录");
        m_frames.send(*older, notice);
        dropConnection(*older, "the account logged in again elsewhere");
    }
    session.role = Session::Role::Player;
    // Location 0 means no place; dropConnection() and onClosed() move a player out only when it is
    // something else.
    session.location = 0;
    conn.userId = session.account.id;
    m_frames.settle(conn);
    m_online[conn.userId] = &conn;
    NZ_TRACE(kLobbyLog, "lobbyd: connection %llu logged in as user %u\n", static_cast<unsigned long long>(conn.id),
             conn.userId);

    CmLoginOp reply;
    reply.sourceId = pending.requestId;
    reply.userId = session.account.id;
    reply.goldCredit = static_cast<uint64_t>(std::max<int64_t>(0, session.account.wealth));
    reply.couponCount = static_cast<uint64_t>(std::max<int64_t>(0, session.account.coupons));
    reply.locationId = 0;
    reply.nickname = NzFoundation::CzString(session.account.nickname.c_str());
    reply.empiricalValue = session.account.experience;
    reply.modelId = session.account.modelId;
    reply.clothesId = session.account.clothesId;
    reply.sex = session.account.sex;
    m_frames.send(conn, reply);

    if (!m_config.welcome.empty()) {
        CmSysMsg welcome;
        welcome.text = NzFoundation::CzString(m_config.welcome.c_str());
        m_frames.send(conn, welcome);
    }
}

// Unlike a wrong password this leaves failedLogins alone, since nothing was checked; pollLogins()
// has already taken the guess back.
void LobbyServer::answerBusy(const PendingLogin& pending)
{
    auto found = m_connections.find(pending.connectionId);
    if (found == m_connections.end())
        return;
    sessionOf(*found->second).role = Session::Role::New;
    refuse(*found->second, pending.requestId, kBusy, "login queue full");
}

// Logs and tells the client, but leaves the connection open and counts nothing; callers raise
// refusals or failedLogins themselves.
void LobbyServer::refuse(Connection& conn, uint32_t requestId, uint32_t code, const char* why)
{
    m_frames.logRefusal(&conn, why);
    CmThrownMsg notice;
    notice.m_msgId = code;
    notice.sourceId = requestId;
    m_frames.send(conn, notice);
}

void LobbyServer::dropConnection(Connection& conn, const char* why)
{
    // Leave every place now, so that a newer login of the same account finds
    // its seat free; onClosed() does the rest.
    if (conn.context) {
        Session& session = sessionOf(conn);
        session.closing = true;
        if (session.role == Session::Role::Player && session.location != 0)
            moveTo(conn, session, 0);
        if (session.role == Session::Role::Player) {
            auto it = m_online.find(conn.userId);
            if (it != m_online.end() && it->second == &conn)
                m_online.erase(it);
        }
    }
    m_frames.close(conn, why);
}

void LobbyServer::onClosed(Connection& conn)
{
    // No session was ever made, so there is nothing to clear.
    if (!conn.context)
        return;
    Session& session = sessionOf(conn);
    session.closing = true;
    // A password nobody waits for any more is not checked, and was no guess.
    if (session.role == Session::Role::LoggingIn && workers().cancel(session.loginJob)) {
        if (auto it = m_pending.find(session.loginJob); it != m_pending.end()) {
            m_guesses->unchecked(it->second.name, it->second.address);
            m_pending.erase(it);
        }
    }
    if (session.role == Session::Role::Player) {
        if (session.location != 0)
            moveTo(conn, session, 0);
        auto it = m_online.find(conn.userId);
        // After a second login the entry may already belong to the newer connection, which must
        // stay listed when the older one closes.
        if (it != m_online.end() && it->second == &conn)
            m_online.erase(it);
    }
    if (session.role == Session::Role::Link)
        linkClosed(conn, session);
    conn.context = nullptr;
    // Once this entry is gone, a late finishLogin() or answerBusy() returns without touching the
    // connection. The session goes last, because the code above still uses the reference to it.
    m_connections.erase(conn.id);
    m_sessions.erase(conn.id);
}

}
