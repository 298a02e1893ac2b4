// The main frame's view stack and moves between views, headless: vetoes,
// views that may not hide or show yet (the switch waits and is tried
// again), a missing view; leaving a room back to the city map; the quick
// join seating the player and its button coming back only after two ticks.
#include "LobbyViewsFixture.h"

#include "atrium/app/CuCityView.h"
#include "atrium/app/CuMJRoomView.h"
#include "atrium/app/CuViewStackMgr.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using lobbyviews::LobbyViews;
using namespace platform::window;

class FakeView : public IuStackView {
public:
    FakeView(Window& parent, uint32_t id) : m_id(id) { m_window.createChild(parent, {0, 0, 10, 10}); }
    void onLeave(uint32_t parameter) override { log += "leave" + std::to_string(parameter) + ";"; }
    void show(uint32_t parameter) override { log += "show" + std::to_string(parameter) + ";"; }
    void hide() override { log += "hide;"; }
    void layout() override { log += "layout;"; }
    bool mayShow() override { return canShow; }
    bool mayHide() override { return canHide; }
    Window& window() override { return m_window; }
    uint32_t viewId() const override { return m_id; }

    std::string log;
    bool canShow = true, canHide = true;

private:
    Window m_window;
    uint32_t m_id;
};

class Listener : public IuStackViewMgrListener {
public:
    bool onAddView(CuViewStackMgr&, IuStackView& view) override { return view.viewId() != vetoAdd; }
    bool onRemoveView(CuViewStackMgr&, uint32_t id) override { return id != vetoRemove; }
    bool onBeforeSwitch(CuViewStackMgr&, int32_t, uint32_t id) override { return id != vetoSwitch; }
    bool onSwitched(CuViewStackMgr&, int32_t oldId, uint32_t newId) override
    {
        events += "switched " + std::to_string(oldId) + ">" + std::to_string(newId) + ";";
        return false;
    }
    void onHidePending(CuViewStackMgr&, int32_t, uint32_t id) override { events += "hide-pending " + std::to_string(id) + ";"; }
    void onShowPending(CuViewStackMgr&, int32_t, uint32_t id) override { events += "show-pending " + std::to_string(id) + ";"; }
    std::string events;
    uint32_t vetoAdd = 0, vetoRemove = 0, vetoSwitch = 0;
};

TEST(ViewStack, SwitchesWaitForViewsThatMayNotHideOrShowYet)
{
    Window top;
    ASSERT_TRUE(top.createTopLevel("stack", {0, 0, 300, 200}, StyleHeadless));
    FakeView city(top, 3), room(top, 5), vetoed(top, 9);
    Listener listener;
    listener.vetoAdd = 9;
    CuViewStackMgr stack;
    stack.setListener(&listener);
    stack.setRect({0, 0, 300, 200});
    EXPECT_TRUE(stack.addView(city));
    EXPECT_TRUE(stack.addView(room));
    EXPECT_FALSE(stack.addView(vetoed));
    EXPECT_EQ(stack.view(9), nullptr);
    EXPECT_FALSE(city.window().isVisible());
    EXPECT_EQ(city.window().windowRect().width(), 300);

    ASSERT_TRUE(stack.switchView(3, 0));
    EXPECT_EQ(city.log, "show0;layout;");
    EXPECT_TRUE(city.window().isVisible());
    EXPECT_EQ(listener.events, "switched -1>3;");

    // The city may not hide yet: the room's show has run, nothing else.
    city.canHide = false;
    city.log.clear(), listener.events.clear();
    EXPECT_FALSE(stack.switchView(5, 1001));
    EXPECT_EQ(stack.state(), CuViewStackMgr::State::HidePending);
    EXPECT_EQ(stack.pendingViewId(), 5);
    EXPECT_EQ(stack.currentViewId(), 3);
    EXPECT_EQ(city.log, "leave1001;");
    EXPECT_EQ(room.log, "show1001;");
    EXPECT_TRUE(city.window().isVisible());
    EXPECT_EQ(listener.events, "hide-pending 5;");
    EXPECT_FALSE(stack.continuePending());
    // Then the room may not show yet.
    city.canHide = true;
    room.canShow = false;
    EXPECT_FALSE(stack.continuePending());
    EXPECT_EQ(stack.state(), CuViewStackMgr::State::ShowPending);
    EXPECT_FALSE(city.window().isVisible());
    EXPECT_FALSE(room.window().isVisible());
    room.canShow = true;
    EXPECT_TRUE(stack.continuePending());
    EXPECT_EQ(stack.currentViewId(), 5);
    EXPECT_EQ(stack.pendingViewId(), -1);
    EXPECT_TRUE(room.window().isVisible());
    // Each try that still waits tells the listener again (the frame re-arms its timer).
    EXPECT_EQ(listener.events, "hide-pending 5;hide-pending 5;show-pending 5;switched 3>5;");
    EXPECT_FALSE(stack.continuePending()) << "nothing pending";

    // Vetoes, and a switch to a view that is not there: the old one goes.
    listener.vetoSwitch = 3;
    EXPECT_FALSE(stack.switchView(3, 0));
    EXPECT_EQ(stack.currentViewId(), 5);
    listener.vetoRemove = 5;
    EXPECT_FALSE(stack.removeView(5));
    EXPECT_TRUE(stack.switchView(7, 0));
    EXPECT_EQ(stack.currentViewId(), 7);
    EXPECT_EQ(stack.currentView(), nullptr);
    EXPECT_FALSE(room.window().isVisible());
}

TEST_F(LobbyViews, LeavingTheRoomGoesBackToTheCityMap)
{
    logIn();
    EXPECT_FALSE(m_frame->leaveRoom()) << "no room shown";
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    ASSERT_TRUE(m_frame->roomView().sitAtChair(10010002));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->roomView().ownChair() != 0; }));
    // The room's title counts the games played there.
    auto roomTitled = [&] { return m_frame->windowText().find(" (共对战") != std::string::npos; };
    ASSERT_TRUE(pumpUntil(roomTitled));

    const size_t sent = m_server.received().size();
    m_frame->onRoomState(CMainFrame::kRoomStateLeft);
    EXPECT_EQ(m_frame->currentViewId(), IuMainFrm::CityView);
    EXPECT_TRUE(m_frame->cityView().isVisible());
    EXPECT_FALSE(m_frame->roomView().isVisible());
    EXPECT_EQ(m_frame->roomView().ownChair(), 0u);
    EXPECT_EQ(m_frame->title(), u"演示 Orvane社区 ");
    auto* own = dynamic_cast<CuHallUser*>(m_core->hall().users.findUser(300));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->locationId, 0u);
    ASSERT_TRUE(pumpUntil([&] {
        const auto names = m_server.received();
        return std::find(names.begin() + long(sent), names.end(), "CmLocationChange") != names.end();
    }));
    // The city map's title keeps nothing of the room's, also when the hidden
    // room refreshes its counts.
    m_frame->roomView().refreshOccupancy();
    EXPECT_EQ(m_frame->windowText(), "演示 Orvane社区 ");

    // The room's own way back goes the same way.
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    EXPECT_TRUE(pumpUntil(roomTitled)) << "the counts again, on the way in: " << m_frame->windowText();
    own->locationId = 10010002;
    m_frame->showView(IuMainFrm::CityView);
    EXPECT_EQ(m_frame->windowText(), "演示 Orvane社区 ");
    EXPECT_EQ(own->locationId, 0u);
}

TEST_F(LobbyViews, QuickJoinSeatsThePlayerAndRestsItsButton)
{
    logIn();
    EXPECT_FALSE(m_frame->quickJoin()) << "no room shown";
    ASSERT_TRUE(pumpUntil([&] { return m_frame->cityView().clickRoomOnMap(1001); }));
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::RoomView; }));
    m_messages.clear();
    ASSERT_TRUE(m_frame->quickJoin());
    EXPECT_FALSE(m_frame->roomView().isQuickJoinEnabled());
    EXPECT_FALSE(m_frame->quickJoin()) << "the button rests";
    // The server's chair is taken through the room's own sit, which starts the
    // table's program (not installed here, which is told).
    ASSERT_TRUE(pumpUntil([&] { return m_frame->roomView().ownChair() == 10010002u && !m_messages.empty(); }));
    EXPECT_EQ(m_messages, std::vector<std::string>{"游戏程序无法启动，请检查游戏是否已安装"});
}

}
