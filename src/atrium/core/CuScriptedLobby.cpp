/*
 * Drives the lobby core through blocking calls, each of which sends one request and returns its
 * answer. The calls pump the core on the calling thread, so replies and time-outs are handled
 * inside the wait itself. A request sets m_waiting, and await() pumps until cmdCallBack() has
 * stored the answer and cleared the flag. There is one answer slot, so only one request may be
 * under way at a time. A granted seat is kept separately, because launching the game needs it
 * later.
 */
#include "atrium/core/CuScriptedLobby.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"

#include <algorithm>
#include <chrono>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzCommand;

namespace {

using Clock = std::chrono::steady_clock;

// Matches the exact class id, so a null command or a class derived from T gives null. This lets
// cmdCallBack() try one type after another.
template <class T>
T* as(CzCommand* command)
{
    return command && command->getClassId() == T::runtimeClass().classId ? static_cast<T*>(command) : nullptr;
}

}

CuScriptedLobby::CuScriptedLobby(const NzFoundation::AtriumConfig& config, const std::string& runFolder)
    : m_core(config)
{
    m_core.loadLocations(runFolder, std::string());
    // Set before the core starts, so that waitForPipeCommand() misses no early command.
    m_core.onCommandHook = [this](CzCommand& command, bool fromPipe) {
        if (fromPipe)
            m_pipeCommands.push_back(command.getClassName());
    };
    m_core.start();
}

CuScriptedLobby::~CuScriptedLobby()
{
    // Removed before anything else is torn down, because the requester holds only a bare pointer
    // to this object.
    m_core.request().removeCallBack(this);
    m_core.stop();
    m_core.endGame(3000);
}

void CuScriptedLobby::pumpFor(int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        m_core.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pumps only while not connected, so a time-out of 0 just reports the present state. The state is
// read again at the end, so a connection made by the last pump counts.
bool CuScriptedLobby::waitConnected(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_core.isConnected() && Clock::now() < end) {
        m_core.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return m_core.isConnected();
}

bool CuScriptedLobby::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    Answer a;
    // A time-out comes with a null command, so it is sorted out before the types are tried.
    if (timedOut) {
        a.kind = Answer::TimedOut;
    } else if (auto* login = as<CmLoginOp>(command)) {
        m_core.handlers().applyLoginReply(*login);
        a.kind = Answer::Moved;
        a.newLocationId = login->locationId;
        m_loggedIn = true;
    } else if (auto* moved = as<CmLocationChangeOp>(command)) {
        a.kind = Answer::Moved;
        a.newLocationId = moved->newLocationId;
    } else if (auto* srv = as<CmSrvInfo>(command)) {
        a.kind = Answer::Seated;
        a.serverAddress = srv->m_srvAddress;
        a.serverPort = srv->srvPort;
        a.chairId = srv->chairId;
        a.ticket = srv->m_ticket;
        // Kept apart from m_answer, which the next request overwrites.
        m_seat = a;
    } else if (auto* thrown = as<CmThrownMsg>(command)) {
        a.kind = Answer::Refused;
        a.code = thrown->m_msgId;
        // A refusal of a seat runs the handler as from the server (1002 shows its message).
        m_core.handlers().handle(*command, 0, false);
    } else {
        // Any other reply counts as a refusal, with no code taken from it.
        a.kind = Answer::Refused;
    }
    m_answer = a;
    m_waiting = false;
    return true;
}

CuScriptedLobby::Answer CuScriptedLobby::await(int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_waiting && Clock::now() < end) {
        m_core.pump();
        // Tested again after the pump so that an answer is returned without one more sleep.
        if (m_waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The deadline passed first. The callback is removed so that a late reply cannot land in the
    // answer slot of the next request.
    if (m_waiting) {
        m_core.request().removeCallBack(this);
        m_waiting = false;
        m_answer = Answer();
        m_answer.kind = Answer::TimedOut;
    }
    return m_answer;
}

bool CuScriptedLobby::login(const std::string& name, const std::string& password, uint16_t domain, int timeoutMs)
{
    m_loginName = name;
    m_waiting = true;
    m_core.hall().loginDomain = domain;
    // Whole seconds, rounded past the wait: 1500 ms gives 2 and 2000 ms gives 3. The requester's
    // own time-out is therefore set later than the deadline in await(), which normally ends the
    // wait.
    uint32_t seconds = static_cast<uint32_t>(timeoutMs / 1000 + 1);
    if (!m_core.request().login(CzString(name.c_str()), CzString(password.c_str()), domain, this, seconds)) {
        // The requester registers the callback before it sends, so after a failure it has to be
        // taken out again or a time-out would still arrive.
        m_core.request().removeCallBack(this);
        m_waiting = false;
        m_answer = Answer();
        m_answer.kind = Answer::NotSent;
        return false;
    }
    // The reply is handled by the pumping in await(), so clearing the flag after the send cannot
    // wipe out a success.
    m_loggedIn = false;
    await(timeoutMs);
    return m_loggedIn;
}

CuScriptedLobby::Answer CuScriptedLobby::moveTo(uint32_t locationId, int timeoutMs)
{
    m_waiting = true;
    uint32_t seconds = static_cast<uint32_t>(timeoutMs / 1000 + 1);
    if (!m_core.request().locationChange(locationId, this, seconds)) {
        // As with the login, a failed send leaves the callback registered until it is removed
        // here.
        m_core.request().removeCallBack(this);
        m_waiting = false;
        m_answer = Answer();
        m_answer.kind = Answer::NotSent;
        return m_answer;
    }
    return await(timeoutMs);
}

CuScriptedLobby::Answer CuScriptedLobby::quickJoin(uint32_t roomId, uint32_t chairCount, int timeoutMs)
{
    m_waiting = true;
    uint32_t seconds = static_cast<uint32_t>(timeoutMs / 1000 + 1);
    if (!m_core.request().autoJoin(roomId, chairCount, this, seconds)) {
        m_waiting = false;
        m_answer = Answer();
        m_answer.kind = Answer::NotSent;
        return m_answer;
    }
    return await(timeoutMs);
}

// The seat index is the chair's position among the children of its table: with chairs 40, 41 and
// 42, chair 42 gives 2. A chair that is not in the tree gives 0, the same as the first seat. The
// const_cast only reaches the hall through m_core; nothing is changed.
uint8_t CuScriptedLobby::seatIndexOf(uint32_t chairId) const
{
    const CgLocationMgr& tree = const_cast<CuScriptedLobby*>(this)->m_core.hall().locations;
    uint32_t table = 0;
    if (!tree.getParentId(chairId, table))
        return 0;
    for (int i = 0, n = tree.getChildCount(table); i < n; ++i)
        if (tree.getChildIdAt(table, static_cast<size_t>(i)) == int64_t(chairId))
            return static_cast<uint8_t>(i);
    return 0;
}

bool CuScriptedLobby::launchGame(const std::string& programPath, const std::string& launchParameter)
{
    // Address, port, chair and ticket all come from the granted seat, so a successful quickJoin()
    // has to come first.
    if (m_seat.kind != Answer::Seated)
        return false;
    return m_core.launchGame(programPath, gameClientParameter(m_loginName, launchParameter), m_seat.serverAddress,
                             m_seat.serverPort, m_seat.chairId, seatIndexOf(m_seat.chairId), m_seat.ticket);
}

// Counts what the hook has recorded so far, not just what arrives during the call: to wait for a
// second command of the same class, pass 2. The pump comes before the deadline test, so even a
// time-out of 0 handles the tasks already queued.
bool CuScriptedLobby::waitForPipeCommand(const char* className, int timeoutMs, size_t count)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        m_core.pump();
        if (static_cast<size_t>(std::count(m_pipeCommands.begin(), m_pipeCommands.end(), className)) >= count)
            return true;
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
