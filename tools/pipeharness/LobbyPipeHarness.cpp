/*
 * Launches one game client, writes it a server and a seat, then turns the frames it sends back
 * into single commands. start() has to come first, since it fills the process record, the channel
 * and the options that later sends draw on. Outgoing commands all pass through sendFrame(), while
 * next() queues incoming ones in m_pending. isAlive() and wait() share m_exitCode, which once set
 * marks the process as finished for both and for the destructor.
 */
#include "LobbyPipeHarness.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/os/Process.h"

#include <chrono>
#include <ctime>

namespace pipeharness {

namespace os = platform::os;

namespace {
// What the lobby allows for one write into a client's pipe.
constexpr int kSendTimeoutMs = 800;
// Table 3, seat 2 becomes chair 30002. Tables up to 429495 with seats below 10000 fit into 32
// bits.
constexpr uint32_t kChairsPerTable = 10000;
}

LobbyPipeHarness::LobbyPipeHarness(servers::TicketKey key) : m_key(std::move(key)) {}

LobbyPipeHarness::~LobbyPipeHarness()
{
    // A client that ignores the polite request for five seconds is ended forcibly, and the second
    // wait collects its exit.
    if (m_record.processId > 0 && !m_exitCode) {
        terminate();
        if (wait(5000) < 0) {
            os::terminateNow(m_record.processId);
            wait(5000);
        }
    }
    m_record.closeLobbyEnds();
}

bool LobbyPipeHarness::start(const HarnessOptions& options, std::string& error)
{
    // The process id stays set after the client ends, so one harness object launches at most one
    // client.
    if (m_record.processId > 0) {
        error = "a client is already running";
        return false;
    }
    registerCommonCommands();
    m_options = options;
    std::string parameter = options.loginName;
    if (!options.launchParameter.empty())
        parameter += " " + options.launchParameter;
    m_record = NzMessaging::launchGameClient(options.clientPath, parameter);
    if (m_record.lobbyRead <= 0) {
        error = "cannot create the pipes";
        return false;
    }
    m_channel = NzMessaging::CzPipeChannel(m_record.lobbyRead, m_record.lobbyWrite);
    if (m_record.processId <= 0) {
        error = "cannot start " + options.clientPath;
        return false;
    }
    // On failure here the client is already running; it stays in m_record, and the destructor ends
    // it.
    if (!sendSeat(options.tableId, options.seatIndex)) {
        error = "cannot write the server and the seat into the client's pipe";
        return false;
    }
    return true;
}

bool LobbyPipeHarness::sendSeat(uint32_t tableId, uint32_t seatIndex)
{
    uint32_t chairId = tableId * kChairsPerTable + seatIndex;
    const std::string& nickname = m_options.nickname.empty() ? m_options.loginName : m_options.nickname;
    // The ticket is issued for this chair, so each change of seat signs a new one. Its expiry is
    // in Unix seconds, by default 21600 from now.
    m_lastTicket = m_key.issue(m_options.userId, nickname, chairId,
                               static_cast<uint64_t>(std::time(nullptr)) + m_options.ticketSeconds);

    CmSrvInfo server;
    server.m_srvAddress = m_options.serverAddress;
    server.srvPort = m_options.serverPort;
    server.chairId = chairId;
    server.m_ticket = NzFoundation::CzString(m_lastTicket.c_str());
    CmJoinGameCmd join;
    join.m_nChairId = chairId;
    join.m_index = seatIndex;
    join.m_checkString = NzFoundation::CzString(m_lastTicket.c_str());

    // Both in one frame, as the lobby writes them.
    NzMessaging::CzMessage frame;
    frame.setCommand(server);
    frame.setCommand(join);
    return sendFrame(frame);
}

bool LobbyPipeHarness::sendFrame(NzMessaging::CzMessage& frame)
{
    // The client takes its own user id from the header of the frame that carries its join.
    frame.userId = m_options.userId;
    return m_channel.send(frame, kSendTimeoutMs) == 0;
}

bool LobbyPipeHarness::sendJoin(uint32_t tableId, uint32_t seatIndex)
{
    return sendSeat(tableId, seatIndex);
}

bool LobbyPipeHarness::sendQuit()
{
    CmQuitGame quit;
    return send(quit);
}

bool LobbyPipeHarness::send(NzMessaging::CzCommand& command)
{
    NzMessaging::CzMessage frame;
    frame.setCommand(command);
    return sendFrame(frame);
}

NextResult LobbyPipeHarness::next(ClientCommand& out, int timeoutMs)
{
    // Fixed once, so frames that yield no command do not extend the wait. With a timeout of 0 the
    // pipe is still tried once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // One frame may hold several commands; those left over are handed out before the pipe is
        // read again or reported closed.
        if (!m_pending.empty()) {
            out = std::move(m_pending.front());
            m_pending.pop_front();
            return NextResult::Command;
        }
        NzMessaging::CzMessage frame;
        int r = m_channel.receive(frame);
        if (r == NzMessaging::kChannelOk) {
            takeClientCommands(frame, m_pending);
            continue;
        }
        if (r != NzMessaging::kChannelNoData)
            return NextResult::Closed; // the client closed its end, or wrote something that is no frame
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return NextResult::TimedOut;
        // Rounded up, so the wait never ends just short of the deadline.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // The result is not needed: the next pass tries to receive and checks the deadline itself.
        os::waitReadable(m_record.lobbyRead, static_cast<int>(left.count()));
    }
}

bool LobbyPipeHarness::isAlive()
{
    if (m_record.processId <= 0 || m_exitCode)
        return false;
    int code = os::reapIfEnded(m_record.processId);
    if (code == -1)
        return true;
    // Any negative code other than -1 means ended with no usable exit code; storing -1 still marks
    // the client as gone.
    m_exitCode = code < 0 ? -1 : code;
    return false;
}

void LobbyPipeHarness::terminate()
{
    // Checking first keeps the signal from a process id already reaped, which the system may have
    // reused.
    if (isAlive())
        os::terminate(m_record.processId);
}

int LobbyPipeHarness::wait(int timeoutMs)
{
    if (m_record.processId <= 0)
        return -1;
    if (!m_exitCode) {
        // A timeout stores nothing, so a later call can wait again.
        int code = os::waitExit(m_record.processId, timeoutMs);
        if (code < 0)
            return -1;
        m_exitCode = code;
    }
    return *m_exitCode;
}

}
