// The login view's remembered accounts headless: what the store holds is
// read with the edge cases of its numbering, the list follows what is typed,
// a picked account brings its password, remember-the-password decides what
// the next start sees (and nothing is written in the clear), deleting an
// account, Enter to log in, the second login area and the registration page.
#include "LobbyViewsFixture.h"
#include "PathHttpServer.h"

#include "atrium/app/CuCityView.h"
#include "atrium/app/CuLoginAccounts.h"
#include "atrium/app/CuMJMatchRoomView.h"
#include "atrium/app/CuViewStackMgr.h"
#include "platform/web/CommunitySite.h"
#include "platform/web/HtmlPage.h"
#include "toolkit/web/CuHtmlContentView.h"
#include "platform/controls/ComboDropList.h"
#include "platform/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using platform::settings::SettingsStore;
using NzFoundation::CzString;
using namespace platform::window;

namespace {

using lobbyviews::LobbyViews;

const char* const kKey = CuLoginAccounts::kKey;

TEST(LoginAccounts, ReadingStopsAtTheFirstGapOrOverlongNameAndSavingTrims)
{
    testsupport::TempFolder dir("accounts");
    SettingsStore store(dir.path().string());
    store.setText(kKey, "user0", u"  alice ");
    store.setSecret(kKey, "pass0", u"pa55");
    store.setText(kKey, "user1", u"bob");
    store.setText(kKey, "pass1", u"in-the-clear"); // a text password is never taken
    store.setText(kKey, "user3", u"after-a-gap");
    CuLoginAccounts accounts;
    accounts.load(store);
    EXPECT_EQ(accounts.names(), (std::vector<std::u16string>{u"  alice ", u"bob"}));
    EXPECT_EQ(accounts.passwordOf(u"  alice "), u"pa55");
    EXPECT_EQ(accounts.passwordOf(u"bob"), u"");

    store.setText(kKey, "user2", std::u16string(CuLoginAccounts::kMaxNameUnits, u'x'));
    accounts.load(store);
    EXPECT_EQ(accounts.size(), 2u) << "a name of 100 units ends the reading";
    store.setText(kKey, "user2", std::u16string(CuLoginAccounts::kMaxNameUnits - 1, u'x'));
    accounts.load(store);
    EXPECT_EQ(accounts.size(), 4u);

    accounts.save(store);
    std::u16string name;
    ASSERT_TRUE(store.getText(kKey, "user0", name));
    EXPECT_EQ(name, u"alice");
    EXPECT_FALSE(store.hasValue(kKey, "pass1")) << "no password, no value";
    EXPECT_FALSE(store.hasValue(kKey, "user4"));
}

class LoginDlg : public LobbyViews {
protected:
    CuLoginDlg& login() { return m_frame->loginView(); }
    // The program started again on the same settings (changed in between, when asked).
    void restart(const std::function<void()>& between = {})
    {
        m_frame.reset();
        if (between)
            between();
        m_frame = std::make_unique<CMainFrame>(*m_core, m_dir.path().string());
        ASSERT_TRUE(m_frame->create(StyleHeadless));
    }
    void type(const std::u16string& text)
    {
        for (char16_t c : text)
            login().nameBox().editBox()->sendMessage(MsgChar, c, 0);
    }
    void pick(const std::u16string& name)
    {
        auto& names = login().nameBox();
        const int32_t row = names.findStringExact(name);
        ASSERT_GE(row, 0);
        names.showDropDown(true);
        names.dropList()->sendMessage(MsgLButtonDown, MkLButton, packPoint(5, 1 + row * 18 + 9));
    }
    std::vector<std::u16string> listed()
    {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < login().nameBox().count(); ++i)
            out.push_back(login().nameBox().itemText(i));
        return out;
    }
    // Where the settings files hold the text, other than as the name of the secret element.
    bool inConfigFiles(const std::string& text) const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.file("config"))) {
            if (!entry.is_regular_file())
                continue;
            std::string bytes = testsupport::TempFolder::read(entry.path().string());
            for (size_t at; (at = bytes.find("<secret ")) != std::string::npos;)
                bytes.erase(at, 8);
            if (bytes.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(LoginDlg, RememberedPasswordComesBackSealedAndOnlyWhenAsked)
{
    EXPECT_TRUE(login().rememberBox().isChecked());
    logIn(); // demo / secret, remembered
    EXPECT_FALSE(inConfigFiles("secret"));
    EXPECT_TRUE(inConfigFiles("demo"));
    restart();
    EXPECT_EQ(listed(), std::vector<std::u16string>{u"demo"});
    EXPECT_TRUE(login().passwordBox().text().empty());
    pick(u"demo");
    EXPECT_EQ(login().nameBox().getText(99), u"demo");
    EXPECT_EQ(login().passwordBox().text(), u"secret");
    // Leaving the box keeps the picked name.
    login().passwordBox().setFocus();
    EXPECT_EQ(login().nameBox().getText(99), u"demo");

    // Unticked: the next start has the name alone.
    login().rememberBox().click();
    login().passwordBox().sendMessage(MsgKeyDown, KeyReturn, 0); // Enter logs in
    ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::CityView; }));
    restart();
    EXPECT_EQ(listed(), std::vector<std::u16string>{u"demo"});
    pick(u"demo");
    EXPECT_TRUE(login().passwordBox().text().empty());
}

TEST_F(LoginDlg, TypingListsTheNamesThatBeginSoAndFillsAnExactOne)
{
    restart([&] {
        SettingsStore store(m_dir.file("config") + "/atrium");
        for (auto [i, name] : {std::pair{0, u"abc"}, std::pair{1, u"abd"}, std::pair{2, u"xyz"}})
            store.setText(kKey, "user" + std::to_string(i), name);
        store.setSecret(kKey, "pass0", u"abc-pass");
        EXPECT_TRUE(store.save());
    });
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"abc", u"abd", u"xyz"}));
    login().passwordBox().setText(u"typed");
    login().nameBox().editBox()->setFocus();
    type(u"ab");
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"abc", u"abd"}));
    EXPECT_TRUE(login().nameBox().isDroppedDown());
    EXPECT_TRUE(login().passwordBox().text().empty());
    EXPECT_EQ(login().nameBox().getText(99), u"ab");
    type(u"c");
    EXPECT_EQ(login().passwordBox().text(), u"abc-pass");
    EXPECT_FALSE(login().nameBox().isDroppedDown());
    EXPECT_EQ(login().nameBox().editBox()->caret(), 3u);

    // Deleting: a saved name goes from the list and the store; another changes nothing.
    login().deleteButton().click();
    EXPECT_TRUE(login().passwordBox().text().empty());
    EXPECT_FALSE(login().accounts().contains(u"abc"));
    login().nameBox().setText(u"nobody");
    login().deleteButton().click();
    EXPECT_EQ(login().accounts().size(), 2u);
    restart();
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"abd", u"xyz"}));
}

// The pointer's shape as the frame and its views set it: the wait cursor
// while a view switch waits for its view, and when the city map and the
// match room are made; the arrow once a switch is done and after a name is typed.
TEST_F(LoginDlg, TheCursorWaitsWhileAViewSwitchIsPendingAndTypingShowsTheArrow)
{
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Arrow) << "the login shown";
    struct LateView : IuStackView {
        Window window_;
        bool ready = false;
        void show(uint32_t) override {}
        bool mayShow() override { return ready; }
        Window& window() override { return window_; }
        uint32_t viewId() const override { return 9; }
    } late;
    ASSERT_TRUE(late.window_.createChild(*m_frame, {0, 0, 10, 10}));
    CuViewStackMgr stack;
    stack.setListener(m_frame.get());
    ASSERT_TRUE(stack.addView(late));
    EXPECT_FALSE(stack.switchView(9, 0));
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Wait) << "the switch pending";
    late.ready = true;
    EXPECT_TRUE(stack.continuePending());
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Arrow) << "the switch done";

    WindowSystem::setCursor(PointerShape::Wait);
    login().nameBox().editBox()->setFocus();
    type(u"a");
    EXPECT_EQ(WindowSystem::cursor(), PointerShape::Arrow) << "a name typed";

    const struct {
        const char* name;
        std::function<bool()> make;
    } views[] = {
        {"the city map", [&] { return std::make_unique<CuCityView>(*m_frame)->create(); }},
        {"the match room", [&] { return std::make_unique<CuMJMatchRoomView>(*m_frame)->create(); }},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        WindowSystem::setCursor(PointerShape::Arrow);
        ASSERT_TRUE(view.make());
        EXPECT_EQ(WindowSystem::cursor(), PointerShape::Wait) << "made: it waits for the view stack's switch";
    }
    WindowSystem::setCursor(PointerShape::Arrow);
}

TEST_F(LoginDlg, TheSecondAreaSendsDomainTwoAndNamesTheRecordSo)
{
    login().areaList().setCurrentSelection(1);
    logIn();
    EXPECT_EQ(m_core->hall().loginDomain, 2u);
    CgUser own;
    ASSERT_TRUE(m_core->hall().users.getUser(m_core->hall().ownUserId, own));
    EXPECT_EQ(own.data.str0.text(), u"demo@farsail");
}

TEST_F(LoginDlg, RegistrationOpensTheCommunityPage)
{
    std::vector<std::pair<std::string, std::u16string>> opened;
    login().openPage = [&](const std::string& url, const std::u16string& title) { opened.emplace_back(url, title); };
    login().registerButton().click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "http://127.0.0.1:8080/GameDBService/free_reg/free.jsp?domain=1");
    EXPECT_EQ(opened[0].second, u"注册");
    // A launch parameter is a value, never more keys.
    ASSERT_TRUE(m_core->hall().parseParams(CzString(u"/d 2&admin=1")));
    EXPECT_EQ(login().registrationUrl(), "http://127.0.0.1:8080/GameDBService/free_reg/free.jsp?domain=2%26admin%3D1");
}

}

namespace {

// The login window with a community web server of the test's own.
class LoginWindow : public LobbyViews {
protected:
    void SetUp() override
    {
        platform::web::setCommunityServer("127.0.0.1", m_web.port());
        LobbyViews::SetUp();
    }
    void TearDown() override
    {
        LobbyViews::TearDown();
        platform::web::setCommunityServer("127.0.0.1", 8080);
    }
    lobbytest::PathHttpServer m_web{
        // (the server takes a GET request's path from its sixth character on)
        {{"login/login.htm", lobbytest::httpOk("<html><body><p>welcome-from-the-community</p></body></html>")}}};
};

uint32_t red(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t blue(uint32_t c) { return c & 0xFF; }

}

// The buttons wear their strips (a coloured face with a caption, the
// disabled one grey), the background shows above and below the page, and
// the page is the community's login page.
TEST_F(LoginWindow, WearsItsBitmapsAndShowsTheCommunityLoginPage)
{
    CuLoginDlg& login = m_frame->loginView();
    using Face = platform::controls::ImageButton::Face;
    struct Row {
        const char* name;
        platform::controls::ImageButton& button;
        uint32_t width, height;
    } rows[] = {{"log in", login.loginButton(), 88, 28},
                {"register", login.registerButton(), 72, 19},
                {"delete", login.deleteButton(), 72, 19}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& normal = row.button.picture(Face::Normal);
        const auto& disabled = row.button.picture(Face::Disabled);
        ASSERT_EQ(normal.width(), row.width);
        ASSERT_EQ(normal.height(), row.height);
        const uint32_t middle = normal.argb()[size_t(row.height / 2) * row.width + 4];
        EXPECT_NE(middle >> 24, 0u) << "an opaque face";
        const uint32_t grey = disabled.argb()[size_t(row.height / 2) * row.width + 4];
        EXPECT_EQ(red(grey), blue(grey)) << "the disabled face is grey";
        EXPECT_NE(normal.argb(), row.button.picture(Face::Pressed).argb());
        EXPECT_NE(normal.argb(), row.button.picture(Face::Hover).argb());
        size_t light = 0;
        for (uint32_t c : normal.argb())
            light += red(c) > 200 && blue(c) > 200 && (c >> 24) == 0xFF ? 1 : 0;
        EXPECT_GT(light, 10u) << "a light caption on the face";
    }
    EXPECT_EQ(login.titleBand().image().width(), 606u);
    EXPECT_EQ(login.titleBand().image().height(), 22u);
    EXPECT_EQ(login.formBand().image().height(), 407u - 336u);
    const uint32_t band = login.titleBand().image().argb()[10 * 606 + 300];
    const uint32_t form = login.formBand().image().argb()[40 * 606 + 300];
    EXPECT_GT(blue(band), red(band) + 60) << "the title band is blue";
    EXPECT_GT(red(form), 200u) << "the form below the page is light";

    ASSERT_NE(login.page(), nullptr);
    const WindowRect at = login.page()->windowRect();
    EXPECT_EQ(at.width(), 606);
    EXPECT_EQ(at.height(), 314);
    ASSERT_TRUE(pumpUntil([&] { return login.pageSettled(); }));
    ASSERT_NE(login.page()->page(), nullptr);
    EXPECT_NE(login.page()->page()->plainText().find("welcome-from-the-community"), std::string::npos)
        << login.page()->page()->plainText();
}

// The window takes the outline of its shape bitmap: a box with rounded
// corners, near-white cut away. Headless windows keep their rectangle.
TEST_F(LoginWindow, TakesTheOutlineOfItsShapeBitmap)
{
    const auto& outline = m_frame->loginView().outline();
    ASSERT_FALSE(outline.empty());
    constexpr int32_t kW = 606, kH = 407;
    std::vector<uint8_t> kept(size_t(kW) * kH, 0);
    for (const WindowRect& r : outline) {
        ASSERT_EQ(r.height(), 1);
        ASSERT_TRUE(r.left >= 0 && r.left < r.right && r.right <= kW && r.top >= 0 && r.top < kH);
        for (int32_t x = r.left; x < r.right; ++x) {
            EXPECT_EQ(kept[size_t(r.top) * kW + x], 0) << "runs do not overlap";
            kept[size_t(r.top) * kW + x] = 1;
        }
    }
    auto at = [&](int32_t x, int32_t y) { return kept[size_t(y) * kW + x] != 0; };
    const struct {
        const char* name;
        int32_t x, y;
        bool in;
    } points[] = {{"top left corner", 0, 0, false},    {"top right corner", kW - 1, 0, false},
                  {"bottom left corner", 0, kH - 1, false}, {"bottom right corner", kW - 1, kH - 1, false},
                  {"top edge's middle", kW / 2, 0, true},   {"left edge's middle", 0, kH / 2, true},
                  {"right edge's middle", kW - 1, kH / 2, true}, {"inside", 300, 200, true}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(at(p.x, p.y), p.in);
    }
    // Only the four rounded corners go: each less than its 8 x 8 square.
    size_t cut = 0;
    for (uint8_t k : kept)
        cut += k ? 0 : 1;
    EXPECT_GE(cut, 4u * 2u);
    EXPECT_LT(cut, 4u * 64u);
    EXPECT_FALSE(m_frame->isShaped()) << "a headless window has no shape";
}
