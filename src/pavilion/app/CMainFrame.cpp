#include "pavilion/app/CMainFrame.h"

#include "platform/controls/MessageBox.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"

#include "foundation/core/CzLog.h"

#include <thread>

using namespace platform::window;

namespace {
constexpr int32_t kFrameWidth = 1028, kFrameHeight = 744;
const NzFoundation::CzString kEmpty;
}

CMainFrame::CMainFrame(const std::u16string& loginName, int pipeRead, int pipeWrite)
    : m_thread(pipeRead, pipeWrite),
      m_core(&m_table, {[this](uint32_t address, uint16_t port) { m_thread.setServer(address, port); },
                        [this] { m_thread.closeChannelQuietly(); },
                        [] { std::this_thread::sleep_for(std::chrono::seconds(2)); }})
{
    m_core.context().loginName = NzFoundation::CzString(loginName);
    m_table.setContext(&m_core.context());
    m_core.request().setLobbyPipe(m_thread.pipe());
}

CMainFrame::~CMainFrame()
{
    m_thread.stop();
    m_thread.join();
}

bool CMainFrame::create()
{
    WindowRect desktop = WindowSystem::desktopRect();
    int32_t x = desktop.left + (desktop.width() - kFrameWidth) / 2;
    if (!createTopLevel("澄川麻将", {x, desktop.top, x + kFrameWidth, desktop.top + kFrameHeight}))
        return false;
    // Always minimised at first: the server's first start request shows the table.
    showWindow(ShowState::Minimized);
    return m_thread.start();
}

void CMainFrame::onFrameMove(uint32_t)
{
    for (CuMJWorkItem& item : m_thread.take()) {
        if (item.kind == CuMJWorkItem::Kind::Closed)
            m_thread.allowReconnect(m_core.onClosed());
        else
            m_core.process(item);
    }
    automaticPlay();
}

void CMainFrame::automaticPlay()
{
    if (!m_table.autoPlay())
        return;
    CuMJGameContext& context = m_core.context();
    if (m_table.takeStartPress())
        m_core.request().confirmVerifyGame(nullptr, 10);
    if (context.gameInProgress && !context.takeOverActive && !m_takeOverAsked) {
        m_takeOverAsked = true;
        m_core.request().takeOver();
    }
    if (!context.gameInProgress)
        m_takeOverAsked = false;
}

void CMainFrame::onClose()
{
    CuMJGameContext& context = m_core.context();
    if (context.gameInProgress) {
        int answer = platform::controls::MessageBox::show(this, u"牌局尚未结束。是否强行退出？", u"",
                                                          platform::controls::BoxOkCancel);
        if (answer != platform::controls::ResultOk) {
            m_core.request().toAtrium_thrownMsg(2104, kEmpty, kEmpty);
            return;
        }
        m_core.request().QuitGame();
        m_core.request().leaveGameSever();
        context.locationId = 0;
    }
    m_core.request().toAtrium_quit();
    destroy();
}

intptr_t CMainFrame::handleMessage(uint32_t msg, uintptr_t, intptr_t, bool& handled)
{
    switch (msg) {
    case MsgClose:
        onClose();
        handled = true;
        return 0;
    case MsgDestroy:
        m_thread.stop();
        WindowSystem::postQuitMessage(0);
        handled = true;
        return 0;
    default:
        return 0;
    }
}
