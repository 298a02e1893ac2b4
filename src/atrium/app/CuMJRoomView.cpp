#include "atrium/app/CuMJRoomView.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuControlView.h"
#include "atrium/app/CuHallPanelView.h"
#include "atrium/app/GameClientStart.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuCommunityForms.h"
#include "atrium/core/CuLobbyCore.h"
#include "atrium/room/CuDxInput.h"
#include "atrium/room/RoomLog.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/ControlMessages.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/GfxMath.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/WebText.h"
#include "toolkit/web/CuShortMsgDlg.h"
#include "toolkit/CuDeviceManager.h"

#include <algorithm>
#include <cmath>

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::gfx;
using namespace platform::window;
namespace controls = platform::controls;

namespace {

constexpr int32_t kBarHeight = 92; // the control bar with its billboard
constexpr int32_t kStripHeight = CuHallCtrlBarDlg::kStripHeight;
constexpr float kButtonStep = 0.48f;
constexpr float kKeyStep = 0.7f;
constexpr float kHeightStep = 0.5f;
constexpr float kMaxEyeY = 8.0f, kMinEyeY = 2.4f;
constexpr uint32_t kRefreshMs = 2000;

std::u16string number(uint64_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}

CuMJRoomView::CuMJRoomView(CMainFrame& frame)
    : m_frame(frame), m_models(CuD3dDevice()), m_userList(frame.core(), [this](uint32_t userId) { queueUserInfo(userId); })
{
}

CuMJRoomView::~CuMJRoomView()
{
    m_frame.core().request().removeCallBack(this);
    m_frame.core().request().removeCallBack(&m_sitReplies);
    m_shortMsg.reset();
    destroy();
    CuDxInput::release();
}

bool CuMJRoomView::create()
{
    if (!CuD3dView::create(m_frame, {0, 0, CMainFrame::kWidth, CMainFrame::kHeight}))
        return false;
    m_input = &CuDxInput::instance(*this);
    m_miniMap.create(*this, {0, 0, CuRoomMiniMapView::kWidth, CuRoomMiniMapView::kHeight});
    const WindowRect r = clientRect();
    bool ok = m_status.create(*this, {8, 6, 700, 6 + 22}, 100)
        && m_ctrlBar.init(*this, {0, r.height() - kBarHeight, r.width(), r.height()})
        && m_userList.create(*this, {0, 0, kListWidth, kListHeight})
        && m_chat.create(*this, {0, 0, CuLobbyChatView::kWidth, CuLobbyChatView::kHeight});
    m_ctrlBar.setRoomView(this);
    m_userList.onShortMessage = [this](const std::u16string& to) { openShortMessage(to); };
    m_userList.showWindow(ShowState::Hidden);
    m_miniMap.bringToTop(); // over the left end of the bar
    const char16_t* arrows[4] = {u"上", u"下", u"左", u"右"};
    for (uint32_t i = 0; i < 4; ++i) {
        ok = ok && m_moveButtons[i].create(*this, {0, 0, 30, 26}, MoveUp + i);
        m_moveButtons[i].setText(arrows[i]);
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

void CuMJRoomView::layoutPanes()
{
    const WindowRect r = clientRect();
    m_miniMap.moveWindow({0, r.height() - CuRoomMiniMapView::kHeight, CuRoomMiniMapView::kWidth, r.height()});
    m_ctrlBar.moveWindow({0, r.height() - kBarHeight, r.width(), r.height()});
    m_ctrlBar.layout(r.width(), kBarHeight);
    // The floating panes: the list at the top right, the chat at the top left, below the status line.
    m_userList.moveWindow({r.width() - kListWidth - 2, 30, r.width() - 2, 30 + kListHeight});
    m_chat.window().moveWindow({2, 30, 2 + CuLobbyChatView::kWidth, 30 + CuLobbyChatView::kHeight});
    const int32_t y = r.height() - kStripHeight + 2;
    const int32_t cx = CuRoomMiniMapView::kWidth + 60;
    const WindowRect places[4] = {{cx, y - 28, cx + 30, y - 2}, {cx, y, cx + 30, y + 26}, {cx - 32, y, cx - 2, y + 26},
                                  {cx + 32, y, cx + 62, y + 26}};
    for (size_t i = 0; i < 4; ++i)
        m_moveButtons[i].moveWindow(places[i]);
}

// ------------------------------------------------------------------ device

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

// ------------------------------------------------------------------ room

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
    m_status.setText(roomName() + u"：点击空椅子入座");
    // The panes of the room: its players listed afresh, its chat entered with the room's ticket.
    m_userList.start(roomId);
    m_chat.setUserId(hall.ownUserId);
    m_chat.setPort(hall.config().chatServerPort);
    setChatServerAddress(hall.config().chatServerIp);
    m_chat.setLocation(roomId, CzString(roomName()), hall.roomChatTicket);
    m_chat.clearScr();
    setPlayerListVisible(true);
    setChatVisible(false);
    m_ctrlBar.syncPaneButtons(false, true);
    if (m_ownChair && tableIndexOf([&] {
            uint32_t table = 0;
            hall.locations.getParentId(m_ownChair, table);
            return table;
        }()) < 0)
        m_ownChair = 0;
}

void CuMJRoomView::show(uint32_t)
{
    startTimers(true);
    startShortMessageCount();
    refreshOccupancy();
    wakeClock();
    // The first occupancy requests at once: a new room is empty until they come back.
    onTimer(VisibleChairs);
    for (int i = 0; i < 4; ++i)
        onTimer(HiddenChairs);
    setFocus();
    requestFrame();
    invalidate();
}

void CuMJRoomView::hide()
{
    for (uint32_t t : {VisibleChairs, HiddenChairs, UserInfo, Occupancy, ChatBlink, QuickJoinRearm, FrameTimer})
        killTimer(t);
    m_clockRunning = false;
    m_userList.stop();
    m_userList.showWindow(ShowState::Hidden);
    m_chat.window().showWindow(ShowState::Hidden);
}

void CuMJRoomView::setPlayerListVisible(bool visible)
{
    m_userList.showWindow(visible ? ShowState::Normal : ShowState::Hidden);
    layoutPanes();
}

void CuMJRoomView::setChatVisible(bool visible)
{
    m_chat.window().showWindow(visible ? ShowState::Normal : ShowState::Hidden);
    if (visible)
        m_chat.window().bringToTop();
}

void CuMJRoomView::setChatServerAddress(const CzString& address)
{
    m_chatServer = address;
    CgUser own;
    if (m_frame.core().hall().users.getUser(m_frame.core().hall().ownUserId, own))
        m_chat.setName(own.data.nickname);
    if (!address.empty())
        m_chat.setChatSrvIP(address);
}

void CuMJRoomView::startShortMessageCount()
{
    // The side bar counts for the whole lobby; the bar shows its last count (none yet: nothing).
    m_ctrlBar.setShortMessageCount(m_frame.hallPanel().shownCount());
}

void CuMJRoomView::openShortMessage(const std::u16string& recipient)
{
    if (m_shortMsg && m_shortMsg->isAlive())
        return;
    CuHallContext& hall = m_frame.core().hall();
    // The page is proven by a single-use token, never by the password.
    const size_t cut = recipient.find(u"&title=");
    std::string query = std::string(CuShortMsgDlg::kMessageListPath) + "?toname="
        + platform::web::urlEncode(NzFoundation::utf16ToUtf8(recipient.substr(0, cut)));
    if (cut != std::u16string::npos)
        query += "&title=" + platform::web::urlEncode(NzFoundation::utf16ToUtf8(recipient.substr(cut + 7)));
    CuCommunityForms forms({platform::web::communityHost(), platform::web::communityPort(), 3000});
    const std::string token = forms.pageToken(CzString(hall.loginName), hall.loginPassword);
    if (!token.empty())
        query += "&token=" + platform::web::urlEncode(token);
    CgUser own;
    hall.users.getUser(hall.ownUserId, own);
    if (!m_shortMsg)
        m_shortMsg = std::make_unique<CuShortMsgDlg>(CzString(hall.loginName), own.data.nickname, 216, 2);
    m_shortMsg->setTitle(CzString(own.data.nickname.text() + u"的短消息"));
    m_shortMsg->setPage(CzString(platform::web::communityUrl(query).c_str()),
                        {0, 0, CuShortMsgDlg::kBrowserWidth, CuShortMsgDlg::kBrowserHeight});
    if (m_shortMsg->Create(&m_frame))
        m_shortMsg->showWindow(ShowState::Normal);
}

void CuMJRoomView::rechargePressed()
{
    const std::string url = platform::web::communityUrl("/recharge.html");
    if (!platform::web::openInBrowser(url))
        NZ_WARN(roomlog::kRoom, "[Warning] CuMJRoomView::rechargePressed: [%s] could not be opened\n", url.c_str());
}

void CuMJRoomView::exitPressed()
{
    // Out of the table and the room, back to the city map (the server and the own record learn it).
    m_frame.showView(IuMainFrm::CityView);
}

void CuMJRoomView::stopChatBlink()
{
    killTimer(ChatBlink);
    m_chatBlink = false;
    m_ctrlBar.setChatBlink(false);
}

void CuMJRoomView::startTimers(bool foreground)
{
    m_fastTimers = foreground;
    setTimer(VisibleChairs, foreground ? 1500 : 5000);
    setTimer(HiddenChairs, foreground ? 3000 : 9000);
    // The records timer runs only while records wait to be asked for.
    if (!m_userQueue.empty())
        setTimer(UserInfo, foreground ? 400 : 1000);
    setTimer(Occupancy, kRefreshMs);
}

void CuMJRoomView::queueUserInfo(uint32_t userId)
{
    if (m_userQueue.empty())
        setTimer(UserInfo, m_fastTimers ? 400 : 1000);
    m_userQueue.push_back(userId);
}

int CuMJRoomView::tableIndexOf(uint32_t tableId) const
{
    for (size_t k = 0; k < m_tableIds.size(); ++k)
        if (m_tableIds[k] == tableId)
            return static_cast<int>(k);
    return -1;
}

int CuMJRoomView::ownTableIndex() const
{
    uint32_t table = 0;
    if (!m_ownChair || !m_frame.core().hall().locations.getParentId(m_ownChair, table))
        return -1;
    return tableIndexOf(table);
}

// ------------------------------------------------------------------ camera

void CuMJRoomView::setCamera(const Vec3& eye, const Vec3& at)
{
    m_eye = eye;
    m_at = at;
    m_camera.setLookAt(eye, at);
    requestFrame();
    wakeClock();
}

void CuMJRoomView::clampCamera()
{
    Vec3 eye = m_eye, at = m_at;
    bool clamped = false;
    if (eye.x < -18.8f || at.x < -18.8f) {
        eye.x = at.x = -18.8f;
        clamped = true;
    } else if (eye.x > 18.6f || at.x > 18.6f) {
        eye.x = at.x = 18.6f;
        clamped = true;
    }
    if (eye.z < -18.94f || at.z < -10.94f) {
        eye.z = -18.94f;
        at.z = -10.94f;
        clamped = true;
    } else if (eye.z > 5.06f || at.z > 13.06f) {
        eye.z = 5.06f;
        at.z = 13.06f;
        clamped = true;
    }
    if (clamped)
        setCamera(eye, at);
}

void CuMJRoomView::moveCamera(const Vec3& by, bool clamp)
{
    setCamera(add(m_eye, by), add(m_at, by));
    if (clamp)
        clampCamera();
}

bool CuMJRoomView::keyMove(uint32_t key)
{
    Vec3 eye = m_eye, at = m_at;
    switch (key) {
    case KeyUp:
        if (eye.z >= 18.0f)
            return false;
        eye.z += kKeyStep, at.z += kKeyStep;
        break;
    case KeyDown:
        if (eye.z <= -18.0f)
            return false;
        eye.z -= kKeyStep, at.z -= kKeyStep;
        break;
    case KeyRight:
        if (eye.x >= 20.0f)
            return false;
        eye.x += kKeyStep, at.x += kKeyStep;
        break;
    case KeyLeft:
        if (eye.x <= -20.0f)
            return false;
        eye.x -= kKeyStep, at.x -= kKeyStep;
        break;
    case KeyPrior:
        if (eye.y >= kMaxEyeY)
            return false;
        eye.y += kHeightStep;
        break;
    case KeyNext:
        if (eye.y <= kMinEyeY)
            return false;
        eye.y -= kHeightStep;
        break;
    default:
        return false;
    }
    setCamera(eye, at);
    return true;
}

void CuMJRoomView::focusTable(uint32_t chairId)
{
    uint32_t table = 0;
    if (!m_frame.core().hall().locations.getParentId(chairId, table))
        return;
    const int k = tableIndexOf(table);
    if (k < 0)
        return;
    m_flyIn = false;
    const Vec3 target = roomlayout::tablePosition(static_cast<size_t>(k));
    moveCamera({target.x - m_at.x, 0, target.z - m_at.z}, false);
}

void CuMJRoomView::worldToScreen(const Vec3& p, int32_t& x, int32_t& y) const
{
    const WindowRect r = clientRect();
    const Vec3 v = vec3TransformCoord(p, m_camera.viewMatrix());
    const Matrix& proj = m_camera.projectionMatrix();
    const float d = v.z - m_camera.eyeInView().z;
    const float a = proj.m[1][1] != 0 ? d / proj.m[1][1] : 0, b = proj.m[0][0] != 0 ? d / proj.m[0][0] : 0;
    const float yy = a != 0 ? v.y / a : 0, xx = b != 0 ? v.x / b : 0;
    x = static_cast<int32_t>((xx + 1) * float(r.width() / 2));
    y = static_cast<int32_t>(float(r.height() / 2) * (1 - yy));
}

void CuMJRoomView::cullTables()
{
    const WindowRect r = clientRect();
    m_visible.clear();
    m_hidden.clear();
    for (int k = static_cast<int>(m_tableIds.size()) - 1; k >= 0; --k) {
        int32_t x = 0, y = 0;
        worldToScreen(roomlayout::tablePosition(static_cast<size_t>(k)), x, y);
        const bool onScreen = x >= -130 && x <= r.width() + 130 && y >= -20 && y <= r.height() + 160;
        (onScreen ? m_visible : m_hidden).push_back(k);
    }
}

void CuMJRoomView::updateMiniMapFrame()
{
    const WindowRect r = clientRect();
    const int32_t corners[4][2] = {{0, 0}, {r.width(), 0}, {0, r.height()}, {r.width(), r.height()}};
    float points[8] = {};
    for (int i = 0; i < 4; ++i) {
        const CuPickRay ray = m_camera.getPickRay(device(), corners[i][0], corners[i][1]);
        if (std::fabs(ray.direction.y) < 1e-6f)
            continue;
        // The top corners may look above the horizon: their ray is mirrored onto the floor.
        const float t = i < 2 ? std::fabs(ray.origin.y / ray.direction.y) : -ray.origin.y / ray.direction.y;
        points[2 * i] = ray.origin.x + t * ray.direction.x;
        points[2 * i + 1] = ray.origin.z + t * ray.direction.z;
    }
    m_miniMap.setFrame(points);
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

// ------------------------------------------------------------------ picking and input

bool CuMJRoomView::pickChair(int32_t x, int32_t y, int& table, int& chair)
{
    if (!device() || !m_tablesReady)
        return false;
    setCameraTransforms(device(), m_camera);
    cullTables();
    const CuPickRay ray = m_camera.getPickRay(device(), x, y);
    for (int k : m_visible) {
        const int hit = m_tables[static_cast<size_t>(k)].hitTest(ray);
        if (hit >= 0) {
            table = k;
            chair = hit;
            return true;
        }
    }
    return false;
}

bool CuMJRoomView::chairScreenPoint(size_t table, uint32_t chair, int32_t& x, int32_t& y)
{
    if (table >= m_tableIds.size() || chair >= m_tables[table].chairCount())
        return false;
    // The middle of the seat, a little above the chair's foot point.
    Vec3 p = m_tables[table].chair(chair).getPosition();
    p.y += 0.45f;
    worldToScreen(p, x, y);
    const WindowRect r = clientRect();
    return x > 0 && y > 0 && x < r.width() && y < r.height() && !isOverPane(x, y);
}

bool CuMJRoomView::isOverPane(int32_t x, int32_t y) const
{
    const WindowRect r = clientRect();
    if (y >= r.height() - kStripHeight || y < 30)
        return true;
    const CuHallCtrlBarDlg::Layout bar = CuHallCtrlBarDlg::layoutFor(r.width(), kBarHeight);
    for (WindowRect part : {bar.area, bar.billboard, bar.showList, bar.hideChat, bar.text}) {
        part = {part.left, part.top + r.height() - kBarHeight, part.right, part.bottom + r.height() - kBarHeight};
        if (part.contains(x, y))
            return true;
    }
    for (const Window* pane : {static_cast<const Window*>(&m_userList), static_cast<const Window*>(&m_chat.chat())})
        if (pane->isVisible() && pane->windowRect().contains(x, y))
            return true;
    const WindowRect map = m_miniMap.windowRect();
    return x >= map.left && x < map.right && y >= map.top && y < map.bottom;
}

void CuMJRoomView::handleMouse()
{
    if (!m_input)
        return;
    int32_t x = -1, y = -1;
    const bool known = m_input->cursor(x, y);
    const WindowRect r = clientRect();
    const bool inside = known && x > 0 && y > 0 && x < r.width() && y < r.height();
    const bool over = !inside || isOverPane(x, y);
    if (m_input->isMouseButtonDown(0) && (m_mouseWasDown || !over)) {
        if (!m_mouseWasDown) {
            int table = -1, chair = -1;
            if (pickChair(x, y, table, chair)) {
                const int64_t chairId = m_tables[static_cast<size_t>(table)].chairLocationId(static_cast<uint32_t>(chair));
                if (chairId >= 0)
                    sitAtChair(static_cast<uint32_t>(chairId));
            }
        } else if (m_input->mouseDX() != 0 || m_input->mouseDY() != 0) {
            moveCamera({-m_input->mouseDX() / 70.0f, 0, m_input->mouseDY() / 70.0f});
        }
        m_mouseWasDown = true;
        return;
    }
    m_mouseWasDown = false;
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
        || (isVisible() && (m_flyIn || m_mouseWasDown || needsDrawing() || m_miniMap.needsDrawing())))
        return;
    killTimer(FrameTimer);
    m_clockRunning = false;
}

bool CuMJRoomView::sitAtChair(uint32_t chairId)
{
    if (m_pendingChair)
        return false;
    uint32_t table = 0;
    if (!m_frame.core().hall().locations.getParentId(chairId, table))
        return false;
    const int k = tableIndexOf(table);
    if (k < 0)
        return false;
    const int seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chairId);
    if (seat < 0 || !m_tables[static_cast<size_t>(k)].sit(m_frame.core().request(), static_cast<uint32_t>(seat), &m_sitReplies))
        return false;
    m_pendingChair = chairId;
    return true;
}

bool CuMJRoomView::quickJoin()
{
    m_ctrlBar.quickJoinButton().setEnabled(false);
    setTimer(QuickJoinRearm, 10000);
    CuGameRecord* game = m_frame.core().hall().gameList.findGameByRoom(m_roomId);
    return game && m_frame.core().request().autoJoin(m_roomId, m_chairsPerTable, this, 10);
}

// ------------------------------------------------------------------ occupancy

void CuMJRoomView::askChairs(std::deque<uint32_t>& queue, const std::vector<int>& tables)
{
    if (queue.size() <= kMaxIdsPerRequest)
        for (int k : tables)
            for (uint32_t i = 0; i < m_chairsPerTable; ++i)
                if (const int64_t id = m_tables[static_cast<size_t>(k)].chairLocationId(i); id >= 0)
                    queue.push_back(static_cast<uint32_t>(id));
    std::vector<uint32_t> ids;
    while (!queue.empty() && ids.size() < kMaxIdsPerRequest) {
        ids.push_back(queue.front());
        queue.pop_front();
    }
    m_frame.core().request().getOneUserIdFormLocations(ids.data(), static_cast<uint32_t>(ids.size()), this, 10);
}

void CuMJRoomView::onTimer(uint32_t timerId)
{
    switch (timerId) {
    case FrameTimer:
        onFrameMove(kFrameMs);
        restClockWhenIdle();
        break;
    case Occupancy:
        if (isMinimized() || !isVisible())
            break;
        if (!m_clockRunning)
            checkForeground();
        refreshOccupancy();
        if (needsDrawing() || m_miniMap.needsDrawing())
            wakeClock();
        break;
    case VisibleChairs:
        askChairs(m_visibleQueue, m_visible);
        break;
    case HiddenChairs:
        askChairs(m_hiddenQueue, m_hidden);
        break;
    case UserInfo: {
        std::vector<uint32_t> ids;
        while (!m_userQueue.empty() && ids.size() < kMaxUsersPerRequest) {
            ids.push_back(m_userQueue.front());
            m_userQueue.pop_front();
        }
        if (!ids.empty())
            m_frame.core().request().getUserInfo(ids.data(), static_cast<uint32_t>(ids.size()),
                                                 CmUserInfoOp::Base | CmUserInfoOp::Wealth | CmUserInfoOp::Group16, 0,
                                                 this, 10);
        if (m_userQueue.empty())
            killTimer(UserInfo);
        break;
    }
    case QuickJoinRearm:
        killTimer(QuickJoinRearm);
        m_ctrlBar.quickJoinButton().setEnabled(true);
        break;
    case ChatBlink:
        m_chatBlink = !m_chatBlink;
        m_ctrlBar.setChatBlink(m_chatBlink);
        break;
    default:
        break;
    }
}

std::vector<uint64_t> CuMJRoomView::seatPicture(size_t k)
{
    std::vector<uint64_t> seats;
    for (uint32_t i = 0; i < m_tables[k].chairCount(); ++i) {
        uint32_t user = 0;
        m_tables[k].chairUser(i, &user);
        seats.push_back((uint64_t(user) << 1) | (m_tables[k].figure(i).isVisible() ? 1 : 0));
    }
    return seats;
}

void CuMJRoomView::takeOccupancy(CzCommand& command)
{
    auto& reply = static_cast<CmGetOneUserIdFormLocationsOp&>(command);
    CuHallContext& hall = m_frame.core().hall();
    const uint32_t count = std::min<uint32_t>(reply.count, NzMessaging::kMaxListEntries);
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t chair = reply.locationIds[i], user = reply.userId(i);
        uint32_t table = 0;
        if (!hall.locations.getParentId(chair, table))
            continue;
        if (user && addHallUser(hall.users, user, CgUserData())) {
            if (auto* added = dynamic_cast<CuHallUser*>(hall.users.findUser(user)))
                added->infoReceived = 0;
            queueUserInfo(user);
        }
        const int k = tableIndexOf(table);
        if (k < 0)
            continue;
        const int seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chair);
        if (seat < 0)
            continue;
        const auto before = seatPicture(static_cast<size_t>(k));
        m_tables[static_cast<size_t>(k)].setSeatUser(user, seat, true);
        changed = changed || before != seatPicture(static_cast<size_t>(k));
    }
    if (changed) {
        requestFrame();
        wakeClock();
    }
}

bool CuMJRoomView::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*, bool timedOut)
{
    if (timedOut || !command)
        return true;
    CuHallContext& hall = m_frame.core().hall();
    if (commandAs<CmGetOneUserIdFormLocationsOp>(command)) {
        takeOccupancy(*command);
    } else if (auto* info = commandAs<CmUserInfoOp>(command)) {
        m_frame.core().handlers().handle(*command, 0, false);
        auto* user = dynamic_cast<CuHallUser*>(hall.users.findUser(info->m_userId));
        if (!user)
            return true;
        user->infoReceived = 1;
        NZ_TRACE(roomlog::kOccupancy, "CuMJRoomView::cmdCallBack()->get[%u]info \n", info->m_userId);
        // Now that he has a name and a figure, draw him where he sits.
        for (size_t k = 0; k < m_tableIds.size(); ++k)
            for (uint32_t i = 0; i < m_tables[k].chairCount(); ++i) {
                uint32_t there = 0;
                if (m_tables[k].chairUser(i, &there) && there == info->m_userId) {
                    m_tables[k].setSeatUser(there, static_cast<int>(i), true);
                    requestFrame();
                    wakeClock();
                }
            }
    } else if (auto* seat = commandAs<CmSrvInfo>(command)) {
        sitAtChair(seat->chairId); // the quick join's chair: sit there as if pressed
    } else if (commandAs<CmThrownMsg>(command)) {
        onSitReply(command, false);
    }
    return true;
}

void CuMJRoomView::refreshOccupancy()
{
    m_miniMap.resetFullTableCount();
    const int own = ownTableIndex();
    for (size_t k = 0; k < m_tableIds.size(); ++k) {
        if (static_cast<int>(k) == own) {
            m_miniMap.setOwnTable(k);
            continue;
        }
        const CuTableSet& t = m_tables[k];
        m_miniMap.setTableState(k, t.isFull() ? 2 : t.seatedCount() ? 1 : 0);
    }
    showTitle();
}

void CuMJRoomView::showTitle()
{
    // The counts belong to the room's title only while the room is shown.
    if (!isVisible())
        return;
    const CuHallContext& hall = m_frame.core().hall();
    std::u16string title = m_frame.title();
    if (m_miniMap.fullTableCount())
        title += u" (共" + number(m_miniMap.fullTableCount()) + u"桌)";
    title += u" (共对战" + number(uint64_t(hall.gamesA) + hall.gamesB) + u"局)";
    const std::string text = NzFoundation::utf16ToUtf8(title);
    if (text != m_frame.windowText())
        m_frame.setTitle(text);
}

// ------------------------------------------------------------------ seats and the game client

void CuMJRoomView::onUserLocationChanged(uint32_t chairId)
{
    const uint32_t own = m_frame.core().hall().ownUserId;
    if (const int old = ownTableIndex(); old >= 0) {
        CuTableSet& table = m_tables[static_cast<size_t>(old)];
        table.setSeatUser(0, table.chairIndexOf(m_ownChair), false);
        NZ_TRACE(roomlog::kOccupancy, "I have left the old chair!\n");
    }
    m_ownChair = 0;
    uint32_t tableId = 0;
    CgLocationInfo info;
    if (chairId && m_frame.core().hall().locations.getInfo(chairId, info) && info.isKind(u"chair")
        && m_frame.core().hall().locations.getParentId(chairId, tableId)) {
        if (const int k = tableIndexOf(tableId); k >= 0) {
            m_ownChair = chairId;
            CuTableSet& table = m_tables[static_cast<size_t>(k)];
            table.setSeatUser(own, table.chairIndexOf(chairId), true);
            NZ_TRACE(roomlog::kOccupancy, "I have seat in new chair!\n");
        }
    }
    refreshOccupancy();
    requestFrame();
    wakeClock();
}

void CuMJRoomView::launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const CzString& ticket)
{
    CuHallContext& hall = m_frame.core().hall();
    uint32_t tableId = 0;
    int seat = -1;
    if (hall.locations.getParentId(chairId, tableId))
        if (const int k = tableIndexOf(tableId); k >= 0)
            seat = m_tables[static_cast<size_t>(k)].chairIndexOf(chairId);
    // A chair of no table here travels as seat 255.
    m_gameStarted = startGameClientFor(m_frame, m_roomId, chairId, static_cast<uint8_t>(seat), serverAddress, port, ticket);
    if (!m_gameStarted)
        controls::MessageBox::show(&m_frame, u"游戏程序无法启动，请检查游戏是否已安装", u"");
}

bool CuMJRoomView::SitReplies::cmdCallBack(uint32_t, CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                                           bool timedOut)
{
    m_view.onSitReply(command, timedOut);
    return true;
}

void CuMJRoomView::onSitReply(CzCommand* command, bool timedOut)
{
    m_pendingChair = 0;
    if (timedOut || !command)
        return;
    if (auto* seat = commandAs<CmSrvInfo>(command)) {
        onUserLocationChanged(seat->chairId);
        launchFor(seat->chairId, seat->m_srvAddress, seat->srvPort, seat->m_ticket);
    } else if (auto* moved = commandAs<CmLocationChangeOp>(command)) {
        onUserLocationChanged(moved->newLocationId);
    } else if (auto* refused = commandAs<CmThrownMsg>(command)) {
        // A lost game server is told by the hall's handlers; any other refusal on the status line.
        m_frame.core().handlers().handle(*command, 0, false);
        if (refused->m_msgId != CuHallCommandHandlers::ServerUnreachable)
            m_status.setText(u"这个座位不能入座（" + number(refused->m_msgId) + u"），请选择其他座位");
    }
}

// ------------------------------------------------------------------ messages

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
        const Vec3 steps[4] = {{0, 0, kButtonStep}, {0, 0, -kButtonStep}, {-kButtonStep, 0, 0}, {kButtonStep, 0, 0}};
        if (id >= MoveUp && id <= MoveRight)
            moveCamera(steps[id - MoveUp]);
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
        wakeClock();
        // The press is read now: a click shorter than a frame still picks.
        if (m_input) {
            m_input->update();
            handleMouse();
        }
        return 0;
    case CuRoomMiniMapView::MsgMiniMapClick: {
        handled = true;
        const float x = float(static_cast<intptr_t>(wParam)) * 0.01f, z = float(lParam) * 0.01f;
        moveCamera({x - m_at.x, 0, z - m_at.z});
        return 0;
    }
    default: {
        const intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        if (msg == MsgWindowPosChanged) {
            setRenderStates();
            layoutPanes();
        }
        return r;
    }
    }
}
