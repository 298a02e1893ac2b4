#include "servers/lobbyd/WebService.h"

#include "HttpExchange.h"
#include "TempFolder.h"

using testsupport::TempFolder;
#include "platform/http/HttpServer.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using lobbyd::AccountStore;
using lobbyd::HashCost;
using platform::http::Request;
using platform::http::Response;


class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto store = AccountStore::open(m_dir.file("accounts.db"), error);
        ASSERT_TRUE(store) << error;
        m_web = std::make_unique<lobbyd::WebService>(std::move(store), lobbyd::WebOptions{"2.3.4", HashCost::minimal()});
        m_check = AccountStore::open(m_dir.file("accounts.db"), error);
    }

    Response get(const std::string& path, platform::http::Params params = {})
    {
        Request r;
        r.method = "GET";
        r.path = path;
        r.params = std::move(params);
        return m_web->handle(r);
    }
    Response post(const std::string& path, const std::string& body)
    {
        Request r;
        r.method = "POST";
        r.path = path;
        platform::http::parseForm(body, r.params);
        return m_web->handle(r);
    }
    Response registerUser(const std::string& name, const std::string& password)
    {
        return post("/GameDBService/free_reg/free.jsp", "username=" + platform::http::urlEncode(name) + "&password="
                        + platform::http::urlEncode(password) + "&password2=" + platform::http::urlEncode(password));
    }
    std::string token(const std::string& name, const std::string& password)
    {
        Response r = post("/login/token", "username=" + name + "&password=" + password);
        return r.status == 200 ? r.body : std::string();
    }

    TempFolder m_dir;
    std::unique_ptr<lobbyd::WebService> m_web;
    std::unique_ptr<AccountStore> m_check;
};

TEST_F(WebServiceTest, FreeRegistrationCreatesAccountsAndRefusesBadOnes)
{
    struct Row {
        const char* name;
        std::string user;
        std::string password;
        std::string confirm;
        int status;
    };
    const Row rows[] = {
        {"new account", "alice", "secret99", "secret99", 200},
        {"duplicate in other case", "ALICE", "secret99", "secret99", 409},
        {"passwords differ", "bob_1", "secret99", "secret98", 400},
        {"sql-looking name", "a'); DELETE FROM accounts;--", "secret99", "secret99", 400},
        {"short password", "carol", "123", "123", 400},
        {"markup in the name", "<script>", "secret99", "secret99", 400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Response r = post("/GameDBService/free_reg/free.jsp",
                          "domain=1&username=" + platform::http::urlEncode(row.user) + "&password=" + row.password
                              + "&password2=" + row.confirm);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.body.find("<script>"), std::string::npos); // whatever was typed comes back escaped
    }
    EXPECT_EQ(m_check->accountCount(), 1u);
    EXPECT_TRUE(m_check->findByName("alice"));
    Response form = get("/GameDBService/free_reg/free.jsp", {{"domain", "1\"><b>"}});
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("name=\"password2\""), std::string::npos);
    EXPECT_EQ(form.body.find("<b>"), std::string::npos);
}

TEST_F(WebServiceTest, AnswersTheUpdateFilesAndFixedPages)
{
    for (const char* path : {"/update.xml", "/atrium/update.xml", "/atrium/LocationCfg/update.xml", "/atrium/updater/update.xml"}) {
        SCOPED_TRACE(path);
        Response r = get(path);
        EXPECT_EQ(r.status, 200);
        EXPECT_NE(r.body.find("<update><version>2.3.4</version></update>"), std::string::npos);
    }
    EXPECT_EQ(get("/login/login.htm").status, 200);
    EXPECT_EQ(get("/banner/banner.htm").status, 200);
    Response info = get("/matchroom/room_info/matchroom_info_301.xml");
    EXPECT_EQ(info.status, 200);
    EXPECT_NE(info.body.find("id=\"301\""), std::string::npos);
    EXPECT_EQ(get("/matchroom/room_info/matchroom_info_3x1.xml").status, 404);
    Response missing = get("/nothing/here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("404 Not Found"), std::string::npos);
}

TEST_F(WebServiceTest, PagesOfAPlayerNeedASingleUseToken)
{
    ASSERT_EQ(registerUser("alice", "secret99").status, 200);
    ASSERT_EQ(registerUser("bob_1", "secret99").status, 200);
    EXPECT_EQ(token("alice", "wrongpass"), "");
    EXPECT_EQ(token("nobody", "secret99"), "");

    // No token, a wrong one, and a used one are all refused.
    EXPECT_EQ(get("/orvanelogin.php", {{"username", "alice"}, {"password", "secret99"}}).status, 403);
    std::string t = token("alice", "secret99");
    ASSERT_EQ(t.size(), 48u);
    Response community = get("/orvanelogin.php", {{"token", t}});
    EXPECT_EQ(community.status, 200);
    EXPECT_NE(community.body.find("alice"), std::string::npos);
    EXPECT_EQ(get("/orvanelogin.php", {{"token", t}}).status, 403);

    // Short messages: the list opens a page session that only the page's form carries.
    Response list = get("/ZURuvuRudore/servlet/messageList.zr", {{"token", token("alice", "secret99")}, {"toname", "bob_1"}});
    ASSERT_EQ(list.status, 200);
    size_t at = list.body.find("name=\"session\" value=\"");
    ASSERT_NE(at, std::string::npos);
    std::string session = list.body.substr(at + 22, 48);
    EXPECT_EQ(post("/ZURuvuRudore/servlet/sendMessage.zr", "session=bad&toname=bob_1&text=hi").status, 403);
    EXPECT_EQ(post("/ZURuvuRudore/servlet/sendMessage.zr", "session=" + session + "&toname=bob_1&text=%3Cb%3Ehi").status, 200);
    Response bobs = get("/ZURuvuRudore/servlet/messageList.zr", {{"token", token("bob_1", "secret99")}});
    EXPECT_NE(bobs.body.find("&lt;b&gt;hi"), std::string::npos);
    EXPECT_NE(bobs.body.find("alice"), std::string::npos);

    // The friend-list upload is stored for the token's user, whatever name it gives.
    EXPECT_EQ(post("/ZURuvuRudore/servlet/updateInformation.zr", "username=bob_1&toname=FriendStat&content=x,").status, 403);
    Response upload = post("/ZURuvuRudore/servlet/updateInformation.zr",
                           "username=bob_1&toname=FriendStat&title=alice_FriendList&content=bob_1%2C&actionType=7&token="
                               + token("alice", "secret99"));
    EXPECT_EQ(upload.status, 200);
    EXPECT_EQ(m_check->friendList(m_check->findByName("alice")->id).value_or(""), "bob_1,");
    EXPECT_FALSE(m_check->friendList(m_check->findByName("bob_1")->id));
}

TEST(PageTokensTest, TokensExpireAndServeOnce)
{
    lobbyd::PageTokens tokens;
    auto t0 = lobbyd::PageTokens::Clock::now();
    tokens.setNow(t0);
    std::string a = tokens.issueToken(7);
    std::string b = tokens.issueToken(8);
    EXPECT_NE(a, b);
    EXPECT_EQ(tokens.redeemToken(a).value_or(0), 7u);
    EXPECT_FALSE(tokens.redeemToken(a));
    tokens.setNow(t0 + lobbyd::PageTokens::kTokenLife + std::chrono::seconds(1));
    EXPECT_FALSE(tokens.redeemToken(b));
    std::string s = tokens.openSession(9);
    EXPECT_EQ(tokens.session(s).value_or(0), 9u);
    EXPECT_EQ(tokens.session(s).value_or(0), 9u);
    tokens.setNow(t0 + lobbyd::PageTokens::kTokenLife + lobbyd::PageTokens::kSessionLife + std::chrono::seconds(2));
    EXPECT_FALSE(tokens.session(s));
}

using testsupport::httpExchange;

TEST_F(WebServiceTest, ServesFormPostsOverHttp)
{
    platform::http::HttpServer server([this](const Request& r) { return m_web->handle(r); });
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    server.start();
    std::string body = "domain=1&password=secret99&password2=secret99&username=%E7%8E%A9%E5%AE%B6%E4%B9%99&";
    std::string response = httpExchange(server.port(), "POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                       + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << response;
    EXPECT_TRUE(m_check->findByName("玩家乙"));
    std::string update = httpExchange(server.port(), "POST /atrium/update.xml HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(update.find("<version>2.3.4</version>"), std::string::npos);
    // An oversized body is refused without being read into a page.
    std::string big(200 * 1024, 'a');
    std::string refused = httpExchange(server.port(), "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                                  "application/x-www-form-urlencoded\r\nContent-Length: "
                                                      + std::to_string(big.size()) + "\r\nConnection: close\r\n\r\n" + big);
    EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused.substr(0, 100);
    server.stop();
}

TEST_F(WebServiceTest, TheMatchEntryPageGrantsTheRightToPlayOnItsOwnSession)
{
    ASSERT_EQ(registerUser("alice", "secret99").status, 200);
    const uint32_t alice = m_check->findByName("alice")->id;
    const std::string path = "/ZURuvuRudore/csMatch/csMatchLogin.zr";
    // The name and password in the address prove nothing.
    EXPECT_EQ(get(path, {{"name", "alice"}, {"password", "secret99"}, {"seq", "1"}, {"domain", "1"}}).status, 403);

    const std::string t = token("alice", "secret99");
    Response opened = get(path, {{"token", t}, {"seq", "1"}, {"domain", "1"}});
    ASSERT_EQ(opened.status, 200);
    EXPECT_NE(opened.body.find("请获取参赛权"), std::string::npos);
    EXPECT_EQ(get(path, {{"token", t}}).status, 403) << "a token opens one page";
    size_t at = opened.body.find("name=\"session\" value=\"");
    ASSERT_NE(at, std::string::npos);
    const std::string session = opened.body.substr(at + 22, 48);

    // Rows: the stage before the post, the stage after it.
    struct Row {
        const char* name;
        uint32_t before, after;
    };
    const Row rows[] = {
        {"a newcomer gets the first round", 0, 1},
        {"knocked out in the third round: starts again", 4, 1},
        {"holding the second round's right: kept", 3, 3},
        {"the winner: kept", 9, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_check->setMatchStage(alice, row.before));
        Response taken = post(path, "session=" + session + "&take=1");
        EXPECT_EQ(taken.status, 200);
        EXPECT_EQ(m_check->matchStage(alice), row.after);
    }
    ASSERT_TRUE(m_check->setMatchStage(alice, 0));
    EXPECT_EQ(post(path, "session=forged&take=1").status, 403);
    EXPECT_EQ(m_check->matchStage(alice), 0u);
}

TEST_F(WebServiceTest, MatchInformationFilesExistForTheMatchRoomsOnly)
{
    for (int room : {301, 310, 320}) {
        SCOPED_TRACE(room);
        Response info = get("/matchroom/room_info/matchroom_info_" + std::to_string(room) + ".xml");
        EXPECT_EQ(info.status, 200);
        EXPECT_NE(info.body.find("<matchroom id=\"" + std::to_string(room) + "\">"), std::string::npos);
        EXPECT_NE(info.body.find("<rounds><round>"), std::string::npos);
    }
    for (const char* other : {"300", "321", "1001", "0301x"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(get(std::string("/matchroom/room_info/matchroom_info_") + other + ".xml").status, 404);
    }
}

}
