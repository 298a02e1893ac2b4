#include "atrium/core/CuLobbyCore.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

using NzFoundation::CzString;
using NzMessaging::CzCommand;

namespace {
constexpr NzFoundation::CzLogCategory kCoreLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Lobby, NzFoundation::LogModule::LobbyCore);
// How long a client of another game is given to quit before the new one starts.
constexpr int kOtherGameQuitMs = 3000;
}

void CuLobbyCore::registerCommands()
{
    registerLobbyCommands();
    // The lobby writes the ten-seat join result; it reads both forms.
    CmJoinGameCmdOp::setProcessSeatForm(CmJoinGameCmdOp::kMaxSeats);
}

CuLobbyCore::CuLobbyCore(const NzFoundation::AtriumConfig& config) : m_hall(config)
{
    registerCommands();
    m_request.setLoginSendFailedHandler([this](int) {
        if (IuMainFrm* frame = m_hall.views.mainFrame)
            frame->showMessage(CzString(u"发送登录请求失败，请检查网络连接或关闭程序后再试"), CzString(u"信息"), false);
        reconnect();
    });
}

CuLobbyCore::~CuLobbyCore()
{
    stop();
    m_game.closePipes();
}

void CuLobbyCore::loadLocations(const std::string& runFolder, const std::string& recentPath)
{
    const std::string main = (runFolder.empty() ? std::string(".") : runFolder) + "/LocationCfg/locations.xml";
    m_hall.locations.load(main.c_str(), runFolder);
    m_hall.gameList.load(main.c_str(), runFolder);
    m_recentPath = recentPath;
    if (!recentPath.empty())
        m_hall.recentRooms.load(recentPath);
}

bool CuLobbyCore::saveRecentRooms() const
{
    return !m_recentPath.empty() && m_hall.recentRooms.save(m_recentPath);
}

void CuLobbyCore::reconnect()
{
    if (m_thread)
        m_thread->requestReconnect();
}

bool CuLobbyCore::start()
{
    if (m_thread)
        return false;
    m_thread = std::make_unique<CuMsgThread>(m_hall.config(), m_request, m_ui, *this);
    return m_thread->start();
}

void CuLobbyCore::stop()
{
    if (m_thread) {
        m_thread->stop();
        m_thread->join();
        m_thread.reset();
    }
    m_ui.clear();
}

bool CuLobbyCore::launchGame(const std::string& programPath, const std::string& parameter, uint32_t serverAddress,
                             uint16_t port, uint32_t chairId, uint8_t seatIndex, const CzString& ticket)
{
    if (m_game.isAlive() && m_gameProgram != programPath) {
        // A client of another game (hidden after its table) never takes this game's seat.
        NZ_TRACE(kCoreLog, "CuLobbyCore::launchGame(); [%s] runs; it quits before [%s] starts\n",
                 m_gameProgram.c_str(), programPath.c_str());
        endGame(kOtherGameQuitMs);
    }
    if (!m_game.isAlive()) {
        endGame(kOtherGameQuitMs);
        m_game = launchGameClient(programPath, &parameter);
        if (m_game.processId == 0)
            return false;
        m_gameProgram = programPath;
        m_gamePipe = NzMessaging::CzPipeChannel(m_game.lobbyRead, m_game.lobbyWrite);
        if (m_thread)
            m_thread->setGamePipes(m_game.lobbyRead, m_game.lobbyWrite, m_game.processId);
    }
    m_pendingChair = chairId;
    return m_request.joinGame(m_gamePipe, serverAddress, port, chairId, seatIndex, ticket);
}

void CuLobbyCore::endGame(int waitMs)
{
    if (m_thread)
        m_thread->setGamePipes(0, 0);
    // Told the way the player leaves first, so it leaves its table on the game server.
    if (m_game.isAlive() && m_request.userLeaveGameServer(m_gamePipe))
        m_game.waitEnded(waitMs / 2);
    m_game.end(waitMs / 2);
    m_game = GameProcessInfo();
    m_gameProgram.clear();
    m_pendingChair = 0;
}

bool CuLobbyCore::quitGame()
{
    if (!m_game.isAlive())
        return false;
    // A client that has not reported its seat yet (still starting, or its
    // join under way) has no table to hide: it is told that the player
    // leaves, so that it ends without showing anything. A seated one quits
    // its table and stays for the next seat.
    if (m_pendingChair != 0) {
        m_pendingChair = 0;
        return m_request.userLeaveGameServer(m_gamePipe);
    }
    return m_request.quitGame(m_gamePipe);
}

void CuLobbyCore::onGameExited(pid_t child)
{
    if (child != m_game.processId)
        return;
    if (m_thread)
        m_thread->setGamePipes(0, 0);
    m_game.closePipes();
    m_game = GameProcessInfo();
    m_gameProgram.clear();
    m_pendingChair = 0;
}

bool CuLobbyCore::sendLeaveToGameClient()
{
    return m_game.isAlive() && m_request.userLeaveGameServer(m_gamePipe);
}

void CuLobbyCore::onConnected(NzMessaging::CzMsgChannel channel)
{
    m_connected = true;
    if (onConnectedHook)
        onConnectedHook(channel);
}

void CuLobbyCore::onClosed()
{
    m_connected = false;
    m_lost = true;
    if (onClosedHook)
        onClosedHook();
}

void CuLobbyCore::onServerCommand(CzCommand& command, uint32_t userId)
{
    if (!m_request.dispatchReply(command.sourceId, &command, false))
        m_handlers.handle(command, userId, false);
    if (onCommandHook)
        onCommandHook(command, false);
}

void CuLobbyCore::onPipeCommand(CzCommand& command, uint32_t userId, NzMessaging::CzPipeChannel&)
{
    // The client sits at the chair last handed to it. The answer to a chair
    // handed before (the player pressed another meanwhile) leaves the newer
    // join under way.
    if (auto* seated = dynamic_cast<CmJoinGameCmdOp*>(&command); seated && seated->m_chairId == m_pendingChair)
        m_pendingChair = 0;
    m_handlers.handle(command, userId, true);
    if (onCommandHook)
        onCommandHook(command, true);
}
