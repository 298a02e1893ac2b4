// The table's side views without a display: the player list's rows against
// scripted user records, Alt+Q, the match server's dialog page and the
// lobby's 3020 notice after it, and typing on the table into the chat.
#include "pavilion/side/CuMJSideTable.h"

#include "pavilion/game/CuMJClientCore.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzPipeChannel.h"
#include "pavilion/commands/MahjongCommands.h"
#include "platform/controls/ControlMessages.h"
#include "platform/os/Process.h"
#include "platform/window/HotKeys.h"
#include "platform/window/WindowAttention.h"
#include "platform/window/WindowSystem.h"

#include "TempFolder.h"
#include "WaitingCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace platform::window;

namespace {

// left,top right,bottom
std::string str(const WindowRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;

// A headless frame that hands its hot keys to the table, as the program's does.
class FrameWindow : public Window {
public:
    CuMJSideTable* table = nullptr;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override
    {
        if (msg == MsgHotKey && table) {
            table->onHotKey(wParam);
            handled = true;
            return 0;
        }
        return Window::handleMessage(msg, wParam, lParam, handled);
    }
};

void pump()
{
    Message m;
    while (WindowSystem::peekMessage(m, true) && m.id != MsgQuit)
        WindowSystem::dispatchMessage(m);
}

class SideViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", m_config.path().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        registerCommonCommands();
        registerMahjongCommands();
        ASSERT_TRUE(platform::os::createPipe(m_toLobby, true));
        ASSERT_TRUE(platform::os::createPipe(m_fromLobby, true));
        m_core.request().setLobbyPipe(NzMessaging::CzPipeChannel(m_fromLobby.readFd, m_toLobby.writeFd));
        m_lobbyEnd = NzMessaging::CzPipeChannel(m_toLobby.readFd, m_fromLobby.writeFd);
        m_core.context().ownUserId = kOwn;
        m_core.context().loginName = NzFoundation::CzString(u"玩家一");
        ASSERT_TRUE(m_frame.createTopLevel("pavilion", {0, 0, 1028, 744}, StyleHeadless));
        m_frame.table = &m_table;
        m_table.setContext(&m_core.context());
        m_table.attachSide(m_frame, m_core.context(), m_core.request());
        m_table.createSideViews(m_frame);
    }
    void TearDown() override
    {
        m_table.unregisterHotKey();
        for (int fd : {m_toLobby.readFd, m_toLobby.writeFd, m_fromLobby.readFd, m_fromLobby.writeFd})
            platform::os::closeFd(fd);
    }

    void seat(uint32_t east, uint32_t south, uint32_t west, uint32_t north)
    {
        const uint32_t ids[4] = {east, south, west, north};
        m_core.context().updataPlayersArrayInfo(ids);
    }
    void record(uint32_t user, const char16_t* name, int64_t gold, uint32_t level)
    {
        CmUserInfoOp info;
        info.m_userId = user;
        info.m_mask = CmUserInfoOp::Base | CmUserInfoOp::Wealth;
        info.m_nikeName = NzFoundation::CzString(name);
        info.m_goldCredit = static_cast<uint64_t>(gold);
        info.m_empiricalValue = level;
        m_core.handlers().handleShared(info, 0, false);
    }
    // The list's rows as "name|gold|level".
    std::vector<std::string> rows()
    {
        platform::controls::ListView& list = m_table.userList().list();
        std::vector<std::string> out;
        for (int32_t r = 0; r < list.itemCount(); ++r)
            out.push_back(NzFoundation::utf16ToUtf8(list.itemText(r, CuUserListView::ColumnName) + u"|" +
                                                    list.itemText(r, CuUserListView::ColumnGold) + u"|" +
                                                    list.itemText(r, CuUserListView::ColumnLevel)));
        return out;
    }
    // The lobby's notices: class name and, for CmThrownMsg, the code and texts.
    std::vector<std::string> toLobby()
    {
        std::vector<std::string> out;
        for (const auto& c : testsupport::takeWaitingCommands(m_lobbyEnd)) {
            std::string name = c->getClassName();
            if (auto* t = dynamic_cast<CmThrownMsg*>(c.get()))
                name += " " + std::to_string(t->m_msgId) + " [" + t->text1.utf8() + "][" + t->text2.utf8() + "]";
            out.push_back(name);
        }
        return out;
    }

    testsupport::TempFolder m_config{"pavside"};
    FrameWindow m_frame;
    CuMJSideTable m_table;
    CuMJClientCore m_core{&m_table, {}};
    platform::os::PipeEnds m_toLobby, m_fromLobby;
    NzMessaging::CzPipeChannel m_lobbyEnd;
};

TEST_F(SideViewsTest, PlayerListFollowsTheSeatsAndTheRecords)
{
    seat(kLeft, kOwn, kRight, kFront);
    m_table.startPlayerList();
    EXPECT_TRUE(m_table.userList().isVisible());
    EXPECT_TRUE(rows().empty()); // nobody's record has come yet

    record(kRight, u"西家", -20, 3);
    record(kOwn, u"我", 1234567, 12);
    record(kFront, u"北家", 0, 1);
    m_table.userList().refresh();
    // The own row first, then the others in seat order.
    EXPECT_EQ(rows(), (std::vector<std::string>{"我|1,234,567|12", "西家|-20|3", "北家|0|1"}));

    // A record that arrives late shows up at the next refresh; gold follows the records.
    record(kLeft, u"东家", 1000, 7);
    record(kRight, u"西家", 999999, 4);
    m_table.userList().refresh();
    EXPECT_EQ(rows(), (std::vector<std::string>{"我|1,234,567|12", "西家|999,999|4", "北家|0|1", "东家|1,000|7"}));
    for (int32_t r = 0; r < 4; ++r)
        EXPECT_NE(m_table.userList().list().itemData(r), 0u);

    // The front player leaves the table.
    CmUserLeaveThisTable left;
    left.m_userId = kFront;
    m_core.handlers().handleShared(left, 0, false);
    m_table.userList().refresh();
    EXPECT_EQ(rows(), (std::vector<std::string>{"我|1,234,567|12", "西家|999,999|4", "东家|1,000|7"}));
    EXPECT_EQ(m_table.userList().list().findItemByData(kFront), -1);

    // The player leaves: the list empties and hides.
    m_table.clearPlayerList();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(m_table.userList().isVisible());
    m_table.userList().refresh();
    EXPECT_TRUE(rows().empty());
}

TEST_F(SideViewsTest, MatchRoomsListOnlyThePlayer)
{
    m_core.context().roomLocationId = 305;
    seat(kOwn, kRight, kFront, kLeft);
    m_table.startPlayerList();
    record(kOwn, u"我", 50, 2);
    record(kRight, u"对手", 60, 3);
    m_table.userList().refresh();
    EXPECT_EQ(rows(), (std::vector<std::string>{"我|50|2"}));
}

// The chat pane and the player list are hidden tool windows of the frame
// until the table shows them; then each first stands beside the view's top
// corners, and keeps the place the player gave it when shown again, and
// while the frame is minimised it hides.
TEST_F(SideViewsTest, TheChatAndTheListAreToolWindowsOfTheFramePlacedWhenFirstShown)
{
    struct Row {
        const char* title;
        CuToolWindow& window;
        std::function<void(bool)> show;
        WindowRect first;
    } rows[] = {
        {"澄川麻将聊天", m_table.chatWindow(), [&](bool on) { m_table.showChatWindow(on); }, {2, 0, 242, 233}},
        {"玩家列表", m_table.listWindow(), [&](bool on) { m_table.showUserList(on); }, {1028 - 243, 0, 1028 - 243 + 245, 490}},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(row.window.isTopLevel());
        EXPECT_EQ(row.window.owner(), &m_frame);
        EXPECT_EQ(row.window.windowText(), row.title);
        EXPECT_FALSE(row.window.isVisible()) << "hidden at first";
        row.show(true);
        EXPECT_TRUE(row.window.isVisible());
        EXPECT_EQ(str(row.window.windowRect()), str(row.first));

        // The player moves and resizes it; hidden and shown again, it stays there.
        const WindowRect given{400, 300, 700, 520};
        row.window.moveWindow(given);
        row.show(false);
        EXPECT_FALSE(row.window.isVisible());
        row.show(true);
        EXPECT_EQ(str(row.window.windowRect()), str(given));

        // It goes and comes back with the frame.
        m_frame.showWindow(ShowState::Minimized);
        m_table.followFrame();
        EXPECT_FALSE(row.window.isVisible());
        m_frame.showWindow(ShowState::Normal);
        m_table.followFrame();
        EXPECT_TRUE(row.window.isVisible());
        EXPECT_EQ(str(row.window.windowRect()), str(given));

        // The window manager closes it (its menu, its caption): the chat
        // goes as with the bar's button, and shown again it comes back where
        // it was, not minimised; the list, which no button brings back, stays.
        row.window.postMessage(MsgClose);
        pump();
        EXPECT_TRUE(row.window.isAlive());
        if (&row.window == &m_table.chatWindow())
            EXPECT_FALSE(row.window.isVisible()) << "still shown after the close";
        else
            EXPECT_TRUE(row.window.isVisible()) << "the list went with a close";
        row.show(true);
        EXPECT_TRUE(row.window.isVisible());
        EXPECT_NE(row.window.showState(), ShowState::Minimized) << "shown again, it stays minimised";
        EXPECT_EQ(str(row.window.windowRect()), str(given));
    }
}

TEST_F(SideViewsTest, AltQMinimisesTheTable)
{
    ASSERT_TRUE(m_table.registerHotKey());
    m_frame.showWindow(ShowState::Normal);
    ASSERT_FALSE(m_frame.isMinimized());

    // Other combinations are keys like any other.
    EXPECT_FALSE(postHotKey(HotKeyAlt, 'W'));
    EXPECT_FALSE(postHotKey(HotKeyAlt | HotKeyControl, 'Q'));
    EXPECT_FALSE(postHotKey(0, 'Q'));
    pump();
    EXPECT_FALSE(m_frame.isMinimized());

    EXPECT_TRUE(postHotKey(HotKeyAlt, 'Q'));
    pump();
    EXPECT_TRUE(m_frame.isMinimized());

    // The combination is taken while registered and free again after.
    Window other;
    ASSERT_TRUE(other.createTopLevel("other", {0, 0, 10, 10}, StyleHeadless));
    EXPECT_FALSE(registerHotKey(other, 1, HotKeyAlt, 'Q'));
    m_table.unregisterHotKey();
    EXPECT_FALSE(postHotKey(HotKeyAlt, 'Q'));
    EXPECT_TRUE(registerHotKey(other, 1, HotKeyAlt, 'Q'));
    EXPECT_TRUE(unregisterHotKey(other, 1));
}

TEST(MatchDialogTest, PageAddressKeepsItsPartsInOrder)
{
    const std::string page = "http://127.0.0.1:8080/ZURuvuRudore/match/client_dialog/matchDialog.jsp?";
    struct Case {
        const char* name;
        std::u16string login;
        uint32_t box;
        std::u16string order, extra1;
        uint32_t room;
        std::u16string extra2, users;
        std::string query;
    } cases[] = {
        {"only a login name", u"demo", 0, u"", u"", 0, u"", u"", "loginName=demo&"},
        {"a match notice", u"demo", 3, u"A7", u"", 305, u"matchEquip_level=0", u"u1,u2",
         "loginName=demo&dialogBoxId=3&match_order=A7&matchRoom_id=305&matchEquip_level=0&matchUsers=u1%2Cu2"},
        {"extra query text", u"demo", 1, u"", u"a=1&b=2", 301, u"matchEquip_level=0", u"",
         "loginName=demo&dialogBoxId=1&a=1&b=2&matchRoom_id=301&matchEquip_level=0"},
        // Text from outside cannot end the query or start a new part of the address.
        {"hostile texts", u"a&b=c", 2, u"x#y", u"", 0, u"k=v#frag /path?q", u"",
         "loginName=a%26b%3Dc&dialogBoxId=2&match_order=x%23y&k=v%23frag%20%2Fpath%3Fq"},
        {"a Chinese login name", u"玩家", 4, u"", u"", 0, u"", u"", "loginName=%E7%8E%A9%E5%AE%B6&dialogBoxId=4&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CuMJMatchDialog::pageUrl(c.login, c.box, c.order, c.extra1, c.room, c.extra2, c.users),
                  page + c.query);
    }
}

// The server's match notice opens the dialog; when it closes the lobby hears
// 3020 (so it refreshes the player's record), then the notice itself.
TEST_F(SideViewsTest, MatchNoticeOpensTheDialogAndTellsTheLobby)
{
    std::vector<std::string> shown;
    m_table.setMatchPageRunner([&](Window* owner, const std::string& url) {
        EXPECT_EQ(owner, &m_frame);
        shown.push_back(url);
    });
    m_core.context().roomLocationId = 305;
    CmThrownMsg notice;
    notice.m_msgId = 3020;
    notice.text1 = NzFoundation::CzString(u"u1");
    notice.text2 = NzFoundation::CzString(u"R9");
    m_core.handlers().handleShared(notice, 0, false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "http://127.0.0.1:8080/ZURuvuRudore/match/client_dialog/matchDialog.jsp?"
                        "loginName=%E7%8E%A9%E5%AE%B6%E4%B8%80&dialogBoxId=3&match_order=R9&matchRoom_id=305"
                        "&matchEquip_level=0&matchUsers=u1");
    EXPECT_EQ(toLobby(), (std::vector<std::string>{"CmThrownMsg 3020 [][]", "CmThrownMsg 3020 [u1][R9]"}));
}

TEST_F(SideViewsTest, TypingOnTheTableWritesIntoTheShownChat)
{
    CuChatView& chat = m_table.chatPane();
    Message typed{m_frame.id(), MsgChar, u'好', 0, 0};
    // Hidden: the table keeps its keys.
    m_table.preTranslateMessage(typed);
    pump();
    EXPECT_EQ(chat.input().text(), u"");
    m_table.showChatWindow(true);
    m_table.preTranslateMessage(typed);
    pump();
    EXPECT_EQ(chat.input().text(), u"好");
}

// The settings dialog opens with the stored values; OK stores all three and
// the table follows them at once, Cancel stores nothing.
TEST_F(SideViewsTest, SettingsDialogStoresOnlyOnOk)
{
    CuMJSettings stored(m_config.file("atrium"));
    stored.setEnableBgMusic(false);
    m_table.reloadSettings();
    ASSERT_TRUE(m_table.openSettingsDialog());
    CuSittingDlg& dialog = m_table.settingsDialog();
    EXPECT_FALSE(dialog.musicBox().isChecked());
    EXPECT_FALSE(dialog.cameraBox().isChecked());
    EXPECT_TRUE(dialog.speechBox().isChecked());

    // Cancel: the ticks go, the settings stay.
    dialog.musicBox().click();
    dialog.speechBox().click();
    dialog.onCancel();
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(stored.enableBgMusic());
    EXPECT_TRUE(stored.enableSpeakCard());

    // OK through the button: every value is stored and the table follows.
    ASSERT_TRUE(m_table.openSettingsDialog());
    dialog.cameraBox().click();
    dialog.speechBox().click();
    m_table.followFocus(true);
    EXPECT_TRUE(m_table.sound().speakEnabled());
    Message press{0, MsgCommand, platform::controls::commandWParam(CuSittingDlg::OkId,
                                                                     platform::controls::NotifyButtonClicked), 0, 0};
    press.window = dialog.id();
    WindowSystem::dispatchMessage(press);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_FALSE(stored.enableBgMusic());
    EXPECT_TRUE(stored.enableLastCameraPos());
    EXPECT_FALSE(stored.enableSpeakCard());
    m_table.followFocus(true);
    EXPECT_FALSE(m_table.sound().speakEnabled());
}

// The taskbar entry flashes until the player looks, and not while the player looks.
TEST_F(SideViewsTest, TaskbarFlashesOnlyWhileThePlayerLooksElsewhere)
{
    Window other;
    ASSERT_TRUE(other.createTopLevel("other", {0, 0, 10, 10}, StyleHeadless));
    bringToForeground(other);
    m_table.flashTaskbar();
    EXPECT_EQ(headlessFlashCount(m_frame), 1u);
    bringToForeground(m_frame);
    m_table.flashTaskbar();
    EXPECT_EQ(headlessFlashCount(m_frame), 1u);
}

}
