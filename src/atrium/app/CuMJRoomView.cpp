#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuMJRoomViewShared.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/room/CuDxInput.h"
#include "atrium/room/RoomLog.h"
#include "platform/controls/ControlMessages.h"
#include "platform/gfx/GfxMath.h"
#include "platform/window/WmFunctions.h"
#include "toolkit/flash/IuFlashView.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "toolkit/CuDeviceManager.h"

#include <algorithm>
#include <utility>

using NzFoundation::CzString;
using namespace platform::gfx;
using namespace platform::window;
namespace controls = platform::controls;
using namespace roomview;

CuMJRoomView::CuMJRoomView(CMainFrame& frame)
    : m_frame(frame), m_models(CuD3dDevice()), m_userList(frame.core(), [this](uint32_t userId) { queueUserInfo(userId); })
{
}

CuMJRoomView::~CuMJRoomView()
{
    m_frame.core().request().removeCallBack(this);
    m_frame.core().request().removeCallBack(&m_sitReplies);
    m_shortMsg.reset();
    if (m_bulletin)
        m_bulletin->destroy();
    destroy();
    m_listPane.destroy();
    m_chatPane.destroy();
    CuDxInput::release();
}

bool CuMJRoomView::create()
{
    if (!CuD3dView::create(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    m_input = &CuDxInput::instance(*this);
    m_miniMap.create(*this, {0, 0, CuMJRoomMiniMapView::kWidth, CuMJRoomMiniMapView::kHeight});
    const WindowRect r = clientRect();
    bool ok = m_ctrlBar.init(*this, {0, r.height() - kBarHeight, r.width(), r.height()})
        && m_listPane.create(*this, {0, 0, kListWidth, kListHeight}, u"玩家列表")
        && m_chatPane.create(*this, {0, 0, CuLobbyChatView::kWidth, CuLobbyChatView::kHeight}, u"游戏聊天")
        && m_userList.create(m_listPane, m_listPane.paneRect()) && m_chat.create(m_chatPane, m_chatPane.paneRect(), this);
    // The panes' own windows fill them at any size and show whenever their pane does.
    m_listPane.setPane(&m_userList);
    m_chatPane.setPane(&m_chat.window());
    // The chat keeps its own size; the player sizes only the list.
    m_chatPane.setFixedSize(CuLobbyChatView::kWidth, CuLobbyChatView::kHeight);
    // Neither is ever maximised (a maximise is undone where it comes anyway).
    offerWmFunctions(m_listPane, WmResize | WmMove | WmMinimise | WmClose);
    offerWmFunctions(m_chatPane, WmMove | WmMinimise | WmClose);
    m_chat.window().showWindow(ShowState::Normal);
    // The right move button follows the list wherever the player puts it; the
    // bar's buttons tell whether each pane shows, whoever showed or hid it
    // (the window manager's close box too).
    m_listPane.onChange = [this] {
        layoutMoveButtons();
        syncPaneButtons();
    };
    m_chatPane.onChange = [this] { syncPaneButtons(); };
    m_ctrlBar.setRoomView(this);
    m_userList.onShortMessage = [this](const std::u16string& to) { openShortMessage(to); };
    m_miniMap.bringToTop(); // over the left end of the bar
    const char16_t* arrows[4] = {u"上", u"下", u"左", u"右"};
    for (uint32_t i = 0; i < 4; ++i) {
        ok = ok && m_moveButtons[i].create(*this, {0, 0, kMoveShort, kMoveShort}, MoveUp + i);
        m_moveButtons[i].setText(arrows[i]);
        m_moveButtons[i].onPress = [this] { onMoveButtonPress(); };
    }
    m_bulletin = createFlexView();
    const CzString bulletin(u"Flash/BulletinBar.swf");
    if (!m_bulletin->create(this, {0, 0, 752, 24}, nullptr, &bulletin)) {
        m_bulletin->destroy();
        m_bulletin = nullptr;
    }
    layoutPanes();
    return ok;
}

std::u16string CuMJRoomView::roomName() const
{
    CgLocationInfo info;
    if (m_roomId && m_frame.core().hall().locations.getInfo(m_roomId, info))
        return info.name.text();
    return std::u16string();
}

void CuMJRoomView::setRenderStates()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    d->setRenderState(RenderState::Lighting, 1);
    d->setRenderState(RenderState::Ambient, 0xFFB4B4B4);
    d->setRenderState(RenderState::ZEnable, 1);
    d->setRenderState(RenderState::CullMode, kCullCcw);
    d->setSamplerState(0, SamplerState::MinFilter, 2);
    Light light;
    light.direction = {0.3f, -1.0f, 0.5f};
    light.diffuse = {0.4f, 0.4f, 0.4f, 1};
    d->setLight(0, light);
    d->lightEnable(0, true);
    const WindowRect r = clientRect();
    m_camera.setProjection(kFov, r.height() > 0 ? float(r.width()) / float(r.height()) : 1.0f, 1.0f, 1000.0f);
}

void CuMJRoomView::OnDeviceCreated()
{
    m_models = CuProgModelCache(device());
    for (size_t i = 0; i < roomlayout::kWalls; ++i) {
        m_walls[i].assign(m_models.loadProgModel(CzString("/Hall3D/Wall/wall3D.X")));
        m_walls[i].setLevel(5);
        m_walls[i].setRotationY(roomlayout::kWalls9[i].angle);
        const Vec3& p = roomlayout::kWalls9[i].position;
        m_walls[i].setPosition(p.x, p.y, p.z);
    }
    m_camera.setHeightLimits(kMinEyeY, kMaxEyeY, kHeightStep);
    setCamera(m_eye, m_at);
    buildBatches();
}

void CuMJRoomView::buildBatches()
{
    if (!device() || !m_tablesReady) {
        m_batches.clear();
        return;
    }
    std::vector<const CuProgModel3D*> always;
    for (const CuProgModel3D& piece : m_floor)
        always.push_back(&piece);
    for (const CuProgModel3D& wall : m_walls)
        always.push_back(&wall);
    m_batches.buildFixed(m_tables.data(), m_tables.size(), always);
}

void CuMJRoomView::OnDeviceReset()
{
    layoutPanes();
    requestFrame();
    wakeClock();
}

void CuMJRoomView::setRoom(uint32_t roomId)
{
    CuHallContext& hall = m_frame.core().hall();
    CuRoomConfig config;
    if (CuGameRecord* game = hall.gameList.findGameByRoom(roomId)) {
        if (const CuRoomConfig* c = CuGameList::roomConfig(*game, roomId))
            config = *c;
    } else {
        NZ_ERROR(roomlog::kRoom, "[Error] CuMJRoomView::onPreViewShow(); cannot get room config in locations.xml\n");
    }
    m_roomId = roomId;
    m_pendingChair = 0;
    m_nextChair = 0;
    m_chairsPerTable = config.chairCount;
    m_tableIds.clear();
    const int tables = std::min<int>(hall.locations.getChildCount(roomId), static_cast<int>(roomlayout::kTables));
    for (int t = 0; t < tables; ++t)
        if (const int64_t id = hall.locations.getChildIdAt(roomId, static_cast<size_t>(t)); id >= 0)
            m_tableIds.push_back(static_cast<uint32_t>(id));
    CuProgModelCache* models = device() ? &m_models : nullptr;
    for (size_t k = 0; k < roomlayout::kTables; ++k) {
        m_tables[k].init(models, &hall.locations, &hall.users, -1, config.tableModel, config.chairModel,
                         config.chairCount);
        m_tables[k].setPosition(roomlayout::tablePosition(k));
        m_tables[k].setVisible(false);
    }
    for (size_t k = 0; k < m_tableIds.size(); ++k)
        m_tables[k].show(m_tableIds[k]);
    m_tablesReady = true;
    const CzString floorPath(config.floorModel == 1 ? "/Hall3D/RectTable/floor3D.X" : "/Hall3D/RoundTable/floor3D.X");
    for (size_t k = 0; k < roomlayout::kBlocks; ++k) {
        if (device())
            m_floor[k].assign(m_models.loadProgModel(floorPath));
        m_floor[k].setLevel(5);
        const Vec3& p = roomlayout::kBlockOffset[k];
        m_floor[k].setPosition(p.x, p.y, p.z);
    }
    buildBatches();
    // Fly in from above and behind the entrance.
    setCamera(add(m_flyEye, {0, 6.0f, -3.6f}), m_flyAt);
    m_flyIn = true;
    m_visibleQueue.clear();
    m_hiddenQueue.clear();
    cullTables();
    // The panes of the room: its players listed afresh, its chat entered with the room's ticket.
    m_userList.start(roomId);
    m_chat.setUserId(hall.ownUserId);
    m_chat.setPort(hall.config().chatServerPort);
    setChatServerAddress(hall.config().chatServerIp);
    m_chat.setLocation(roomId, CzString(roomName()), hall.roomChatTicket);
    m_chat.clearScr();
    setPlayerListVisible(true);
    setChatVisible(false);
    syncPaneButtons();
    if (m_ownChair && tableIndexOf([&] {
            uint32_t table = 0;
            hall.locations.getParentId(m_ownChair, table);
            return table;
        }()) < 0)
        m_ownChair = 0;
}

void CuMJRoomView::show(uint32_t)
{
    // The panes take their first places in the room's final size; then the player moves them.
    layoutPanes();
    m_panesPlaced = true;
    startTimers(true);
    startShortMessageCount();
    refreshOccupancy();
    wakeClock();
    // The first occupancy requests at once: a new room is empty until they come back.
    onTimer(VisibleChairs);
    for (int i = 0; i < 4; ++i)
        onTimer(HiddenChairs);
    setFocus();
    // Over the frame, which the switch to this view may have raised above them.
    for (Pane* pane : {&m_listPane, &m_chatPane})
        if (paneShows(*pane))
            pane->bringToTop();
    requestFrame();
    invalidate();
}

void CuMJRoomView::hide()
{
    // The room is left: a chair asked for and not answered yet goes with it.
    // Its answer, however late, seats nobody here and starts no game client;
    // the server, which takes the leave after the sit, has freed any chair
    // it gave meanwhile.
    m_frame.core().request().removeCallBack(&m_sitReplies);
    m_pendingChair = 0;
    m_nextChair = 0;
    for (uint32_t t : {VisibleChairs, HiddenChairs, UserInfo, Occupancy, ChatBlink, QuickJoinRearm, FrameTimer})
        killTimer(t);
    m_clockRunning = false;
    m_userList.stop();
    m_listPane.showWindow(ShowState::Hidden);
    m_chatPane.showWindow(ShowState::Hidden);
}

bool CuMJRoomView::drawScene()
{
    if (!device())
        return false;
    setCameraTransforms(device(), m_camera);
    if (m_tablesReady && isVisible()) {
        cullTables();
        std::vector<int> order = m_visible;
        roomlayout::sortNearestFirst(order, m_eye);
        m_batches.render(*device().get(), m_tables.data(), m_tables.size(), order);
    } else {
        for (CuProgModel3D& piece : m_floor)
            piece.draw();
        for (CuProgModel3D& wall : m_walls)
            wall.draw();
    }
    updateMiniMapFrame();
    ++m_framesDrawn;
    return true;
}

void CuMJRoomView::onFrameMove(uint32_t)
{
    if (isMinimized() || !isVisible())
        return;
    if (m_flyIn) {
        Vec3 eye = m_eye;
        if (eye.z < m_flyEye.z)
            eye.z += 0.3f;
        if (eye.y > 4.0f)
            eye.y -= 0.5f;
        else
            m_flyIn = false;
        setCamera(eye, m_flyAt);
    }
    checkForeground();
    handleMouse();
    tick();
    m_miniMap.tick();
}

void CuMJRoomView::checkForeground()
{
    // The occupancy timers slow down while another program is in front.
    const bool keyboard = m_input && m_input->update();
    const bool foreground = !m_input || !m_input->device() || keyboard;
    if (foreground != m_fastTimers)
        startTimers(foreground);
}

void CuMJRoomView::wakeClock()
{
    if (m_clockRunning || !isVisible())
        return;
    // Motion piled up while the clock rested is not a drag.
    if (m_input)
        m_input->update();
    m_clockRunning = true;
    setTimer(FrameTimer, kFrameMs);
}

void CuMJRoomView::restClockWhenIdle()
{
    // A room out of sight draws nothing, so what waits to be drawn keeps no
    // clock running (showing the room wakes it again).
    if (!m_clockRunning
        || (isVisible() && (m_flyIn || m_mouseWasDown || m_moveHeld || needsDrawing() || m_miniMap.needsDrawing())))
        return;
    killTimer(FrameTimer);
    m_clockRunning = false;
}

intptr_t CuMJRoomView::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgTimer:
        handled = true;
        onTimer(static_cast<uint32_t>(wParam));
        return 0;
    case MsgCommand: {
        handled = true;
        if (controls::commandCode(wParam) != controls::NotifyButtonClicked)
            return 0;
        const uint32_t id = controls::commandId(wParam);
        // The release of a press the frames already moved for moves no more.
        if (id >= MoveUp && id <= MoveRight && !std::exchange(m_moveRepeated, false))
            moveByButton(id);
        return 0;
    }
    case MsgKeyDown:
        handled = true;
        keyMove(static_cast<uint32_t>(wParam));
        return 0;
    case MsgMouseWheel:
        handled = true;
        if (m_camera.onMouseWheel(wParam, lParam)) {
            setCamera(m_camera.eye(), m_camera.lookAt());
            clampCamera();
        }
        return 0;
    case MsgLButtonDown:
        handled = true;
        setFocus();
        onPress();
        return 0;
    case MsgMouseMove:
        // The frames follow a held button; a free pointer gets its shape at once.
        if (!(wParam & MkLButton))
            showIdleCursor(pointX(lParam), pointY(lParam));
        return CuD3dView::handleMessage(msg, wParam, lParam, handled);
    case CuMJRoomMiniMapView::MsgMiniMapClick: {
        handled = true;
        const float x = float(static_cast<intptr_t>(wParam)) * 0.01f, z = float(lParam) * 0.01f;
        moveCamera({x - m_at.x, 0, z - m_at.z});
        return 0;
    }
    default: {
        const intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        if (msg == MsgDestroy) {
            // The panes are windows of their own: they go with the room.
            m_listPane.destroy();
            m_chatPane.destroy();
        }
        if (msg == MsgWindowPosChanged) {
            setRenderStates();
            layoutPanes();
        }
        return r;
    }
    }
}
