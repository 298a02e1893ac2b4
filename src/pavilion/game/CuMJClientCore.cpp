#include "pavilion/game/CuMJClientCore.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzCommand.h"
#include "foundation/core/LogModules.h"
#include "pavilion/commands/MjTableStateCommands.h"

namespace {
constexpr NzFoundation::CzLogCategory kCoreLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::ClientCore);
// Between the lobby hearing the quit and the frame's close.
constexpr uint32_t kQuitCloseMs = 300;
}

CuMJClientCore::CuMJClientCore(IuMJTable* table, CuMJHandlers::Hooks hooks)
    : m_handlers(m_context, std::move(hooks))
{
    m_context.table = table ? table : &m_nullTable;
    m_context.request = &m_request;
    IgMjCommandHandler::install(&m_handlers);
}

CuMJClientCore::~CuMJClientCore()
{
    if (IgMjCommandHandler::installed() == &m_handlers)
        IgMjCommandHandler::install(nullptr);
    m_request.pending().removeCallBack(&m_handlers.joinCallback());
}

void CuMJClientCore::process(CuMJWorkItem& item)
{
    using Kind = CuMJWorkItem::Kind;
    switch (item.kind) {
    case Kind::Connected:
        m_request.setGameChannel(item.channel);
        m_handlers.onConnected();
        return;
    case Kind::Closed:
        return; // the program's close listener decides (onClosed)
    case Kind::PipeCommand:
    case Kind::ServerCommand:
        break;
    }
    if (!item.command)
        return;
    NzMessaging::CzCommand& command = *item.command;
    bool fromPipe = item.kind == Kind::PipeCommand;
    NZ_TRACE(kCoreLog, fromPipe ? "CuMJGameMsgThread::run(); read [%s] from pipe\n" : "CuMJGameMsgThread::run() [%s] source_id[%u]\n",
             command.getClassName(), command.sourceId);
    if (!fromPipe && m_request.pending().dispatch(command.sourceId, &command, item.userId, &item.channel, false))
        return;
    if (m_handlers.handleShared(command, item.userId, fromPipe))
        return;
    command.run(item.userId, fromPipe ? nullptr : &item.channel, nullptr);
}

bool CuMJClientCore::endsTable(const CuMJWorkItem& item) const
{
    const NzMessaging::CzCommand* command = item.command.get();
    if (!command)
        return false;
    if (item.kind == CuMJWorkItem::Kind::PipeCommand)
        return dynamic_cast<const CmQuitGame*>(command) || dynamic_cast<const CmUserLeaveGameServer*>(command);
    if (item.kind != CuMJWorkItem::Kind::ServerCommand)
        return false;
    if (auto* left = dynamic_cast<const CmUserLeaveThisTable*>(command))
        return left->m_userId == m_context.ownUserId;
    return false;
}

bool CuMJClientCore::onClosed()
{
    m_request.setGameChannel(NzMessaging::CzMsgChannel());
    // A client off every seat (the server unseated it, or refused its join)
    // has nothing to reconnect to: it asks nobody and waits for the lobby.
    if (!m_context.reconnectDialogEnabled || !m_handlers.holdsOrSeeksSeat())
        return true;
    if (m_context.table->askReconnect()) {
        m_context.joinAnswered = false;
        return true;
    }
    // 退出: the lobby hears it first, whatever the player then answers the
    // frame's exit question; a moment later the frame closes.
    m_request.toAtrium_quit();
    IuMJTable* table = m_context.table;
    if (const auto& pause = m_handlers.hooks().pause)
        pause(kQuitCloseMs, [table] { table->closeFrame(); });
    else
        table->closeFrame();
    return false;
}
