/*
 * Exercises the lobby's web service, mostly by handing Request objects straight to its handler,
 * and through a real HttpServer on loopback where the wire itself matters. The fixture opens one
 * database file twice: one store moves into the service, the other lets a test prepare accounts
 * and check what was really stored. The path most tests follow is to register, trade name and
 * password for a 48-character token, spend that token on one page, and go on with the session that
 * page carries. Pacing and token lifetimes run on a clock set by the test, while request deadlines
 * run on real time.
 */
#include "servers/lobbyd/WebService.h"
#include "servers/lobbyd/LobbyConfig.h"

#include "Dribbler.h"
#include "HttpExchange.h"
#include "TempFolder.h"

using testsupport::TempFolder;
#include "platform/http/HttpServer.h"
#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

namespace {

using lobbyd::AccountStore;
using lobbyd::HashCost;
using platform::http::Request;
using platform::http::Response;


// GoogleTest builds a new fixture for each test, so each one starts with its own folder and an
// empty account database.
class WebServiceTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs with a null m_web.
    void SetUp() override
    {
        std::string error;
        auto store = AccountStore::open(m_dir.file("accounts.db"), error);
        ASSERT_TRUE(store) << error;
        m_web = std::make_unique<lobbyd::WebService>(std::move(store), lobbyd::WebOptions{"2.3.4", HashCost::minimal()});
        // A second store on the same file. It sees what the service has written, so a check
        // through it concerns stored data and not merely what a page claims.
        m_check = AccountStore::open(m_dir.file("accounts.db"), error);
    }

    // Calls the handler directly, without a socket. The parameters go into params only and form
    // stays empty, as for a request whose values all stand in the address.
    Response get(const std::string& path, platform::http::Params params = {})
    {
        Request r;
        r.method = "GET";
        r.path = path;
        r.params = std::move(params);
        return m_web->handle(r);
    }
    // The sender's address can be chosen because registrations and short messages are rationed per
    // address; tests that don't care all count as 127.0.0.1.
    Response post(const std::string& path, const std::string& body, const std::string& from = "127.0.0.1")
    {
        Request r;
        r.method = "POST";
        r.path = path;
        r.remoteAddress = from;
        // parseForm undoes the percent escapes, so a body with text=%3Cb%3Ehi reaches the handler
        // as "<b>hi".
        platform::http::parseForm(body, r.form);
        // Form fields are copied into params too, so this helper cannot show which of the two a
        // handler reads. The test that needs that difference goes through a real server.
        r.params = r.form;
        return m_web->handle(r);
    }
    Response registerUser(const std::string& name, const std::string& password)
    {
        return post("/GameDBService/free_reg/free.jsp", "username=" + platform::http::urlEncode(name) + "&password="
                        + platform::http::urlEncode(password) + "&password2=" + platform::http::urlEncode(password));
    }
    // Each call logs in again and yields a new token, or an empty string when the login is
    // refused. Name and password are not escaped here, so pass only characters that a form body
    // carries unchanged.
    std::string token(const std::string& name, const std::string& password)
    {
        Response r = post("/login/token", "username=" + name + "&password=" + password);
        return r.status == 200 ? r.body : std::string();
    }

    // Members are destroyed in reverse order, so with the folder declared first both stores are
    // gone before it is.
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
    // The rows share one database and run in order: the 409 for "ALICE" depends on "alice" from
    // the row before. The last row still gets 200 after nine earlier posts from one address,
    // although only five registrations at once are allowed, so refused forms cannot all count
    // against the allowance.
    const Row rows[] = {
        {"new account", "alice", "secret99", "secret99", 200},
        {"duplicate in other case", "ALICE", "secret99", "secret99", 409},
        {"passwords differ", "bob_1", "secret99", "secret98", 400},
        {"sql-looking name", "a'); DELETE FROM accounts;--", "secret99", "secret99", 400},
        {"short password", "carol", "123", "123", 400},
        {"markup in the name", "<script>", "secret99", "secret99", 400},
        // Names the lists show as the community's own people.
        {"reserved word inside", "小网管", "secret99", "secret99", 400},
        {"reserved Latin word", "SiteAdmin", "secret99", "secret99", 400},
        {"reserved whole name", "GM", "secret99", "secret99", 400},
        {"ordinary name with gm inside", "bigmac", "secret99", "secret99", 200},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Response r = post("/GameDBService/free_reg/free.jsp",
                          "domain=1&username=" + platform::http::urlEncode(row.user) + "&password=" + row.password
                              + "&password2=" + row.confirm);
        EXPECT_EQ(r.status, row.status);
        EXPECT_EQ(r.body.find("<script>"), std::string::npos); // whatever was typed comes back escaped
    }
    // The two are "alice" and "bigmac", the only rows that expect 200. The count has to come
    // before the operator's account is added below.
    EXPECT_EQ(m_check->accountCount(), 2u);
    EXPECT_TRUE(m_check->findByName("alice"));
    EXPECT_FALSE(m_check->findByName("小网管"));
    // The operator's own accounts may carry them.
    EXPECT_EQ(m_check->create("网管", "secret99", HashCost::minimal(), nullptr, nullptr, false, true),
              AccountStore::CreateResult::Created);
    // The domain value tries to close a quoted attribute and open a tag. Finding the password2
    // field shows that the answer is the real form, so the missing "<b>" is not just the result of
    // an error page.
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
        // The version is the one SetUp passed in WebOptions; no release folder is configured here,
        // so the service composes the answer itself.
        EXPECT_NE(r.body.find("<update><version>2.3.4</version></update>"), std::string::npos);
    }
    EXPECT_EQ(get("/login/login.htm").status, 200);
    EXPECT_EQ(get("/banner/banner.htm").status, 200);
    // The page a lobby whose updater is damaged opens in the browser.
    EXPECT_EQ(get("/download/").status, 200);
    // The room number is taken from the file name and comes back as the id. With "3x1" in its
    // place there is no number to use, and the answer is 404.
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
    // The token is kept in a variable because it is presented twice: the first request spends it
    // and gets 200, the second gets 403.
    std::string t = token("alice", "secret99");
    ASSERT_EQ(t.size(), 48u);
    Response community = get("/orvanelogin.php", {{"token", t}});
    EXPECT_EQ(community.status, 200);
    EXPECT_NE(community.body.find("alice"), std::string::npos);
    EXPECT_EQ(get("/orvanelogin.php", {{"token", t}}).status, 403);

    // Short messages: the list opens a page session that only the page's form carries.
    Response list = get("/ZURuvuRudore/servlet/messageList.zr", {{"token", token("alice", "secret99")}, {"toname", "bob_1"}});
    ASSERT_EQ(list.status, 200);
    // The marker is 22 characters long, so at + 22 is the first character of the session value and
    // the next 48 are the whole of it. A change to the attribute order or spacing in the page
    // breaks this search.
    size_t at = list.body.find("name=\"session\" value=\"");
    ASSERT_NE(at, std::string::npos);
    std::string session = list.body.substr(at + 22, 48);
    EXPECT_EQ(post("/ZURuvuRudore/servlet/sendMessage.zr", "session=bad&toname=bob_1&text=hi").status, 403);
    // The post names no sender. Bob's list must still show "alice", which can only come from the
    // session, and must show the decoded "<b>hi" as "&lt;b&gt;hi".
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
    // The upload claimed to be from bob_1 but carried alice's token. The list must therefore be
    // under alice's id, with %2C decoded to a comma, and bob must still have none.
    EXPECT_EQ(m_check->friendList(m_check->findByName("alice")->id).value_or(""), "bob_1,");
    EXPECT_FALSE(m_check->friendList(m_check->findByName("bob_1")->id));
}

TEST_F(WebServiceTest, CountsShortMessagesThroughAPageSession)
{
    ASSERT_EQ(registerUser("alice", "secret99").status, 200);
    ASSERT_EQ(registerUser("bob_1", "secret99").status, 200);
    const std::string path = "/ZURuvuRudore/servlet/shortMsgCount.zr";
    EXPECT_EQ(post(path, "username=alice&password=secret99").status, 403) << "a password proves nothing here";
    EXPECT_EQ(post(path, "session=bad").status, 403);
    EXPECT_EQ(get(path, {{"token", token("alice", "secret99")}}).status, 404) << "only posted";

    // The token's answer: the count and the session to ask with from then on.
    Response first = post(path, "token=" + token("alice", "secret99"));
    ASSERT_EQ(first.status, 200);
    // The answer has two lines, the count and then the session, so the first line break separates
    // them: "0", then 48 characters.
    const size_t lineEnd = first.body.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    EXPECT_EQ(first.body.substr(0, lineEnd), "0");
    const std::string session = first.body.substr(lineEnd + 1, 48);
    ASSERT_EQ(session.size(), 48u);

    // The messages are written through m_check, which avoids the sending page and its allowance.
    // The arguments are sender, receiver and text, so two are for alice and the third is for bob;
    // a count of 3 would mean that her own sent message was included.
    const uint32_t alice = m_check->findByName("alice")->id, bob = m_check->findByName("bob_1")->id;
    ASSERT_TRUE(m_check->addMessage(bob, alice, "hi"));
    ASSERT_TRUE(m_check->addMessage(bob, alice, "again"));
    ASSERT_TRUE(m_check->addMessage(alice, bob, "not hers"));
    Response later = post(path, "session=" + session);
    ASSERT_EQ(later.status, 200);
    EXPECT_EQ(later.body, "2\n" + session + "\n");

    // Once her list showed them they are no longer new, in this session and
    // after logging in again; a later message is.
    ASSERT_EQ(post("/ZURuvuRudore/servlet/messageList.zr", "session=" + session).status, 200);
    // The rows build on each other and must stay in this order. By the last one alice has received
    // three messages in all, yet the count must be 1, because the first two were already shown in
    // her list.
    struct Row {
        const char* name;
        bool newMessage;
        bool freshLogin;
        const char* count;
    } rows[] = {
        {"after the list", false, false, "0"},
        {"logged in again", false, true, "0"},
        {"a new message", true, false, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.newMessage)
            ASSERT_TRUE(m_check->addMessage(bob, alice, "third"));
        // A token opens a further session without ending the old one: the last row goes back to
        // the first session after the row before has logged in anew.
        Response again = post(path, row.freshLogin ? "token=" + token("alice", "secret99") : "session=" + session);
        ASSERT_EQ(again.status, 200);
        EXPECT_EQ(again.body.substr(0, again.body.find('\n')), row.count);
    }
}

TEST(PageTokensTest, TokensExpireAndServeOnce)
{
    lobbyd::PageTokens tokens;
    auto t0 = lobbyd::PageTokens::Clock::now();
    // The clock is set by hand, so lifetimes can be crossed at once instead of waited for.
    tokens.setNow(t0);
    std::string a = tokens.issueToken(7);
    std::string b = tokens.issueToken(8);
    EXPECT_NE(a, b);
    // The number given to issueToken comes back on redeeming. value_or(0) turns a refusal into 0,
    // which is none of the numbers used here, so it fails the comparison.
    EXPECT_EQ(tokens.redeemToken(a).value_or(0), 7u);
    EXPECT_FALSE(tokens.redeemToken(a));
    // Token b has not been redeemed before, so age alone can be the reason for its refusal; a has
    // already covered the single use.
    tokens.setNow(t0 + lobbyd::PageTokens::kTokenLife + std::chrono::seconds(1));
    EXPECT_FALSE(tokens.redeemToken(b));
    std::string s = tokens.openSession(9);
    EXPECT_EQ(tokens.session(s).value_or(0), 9u);
    // Asked twice on purpose: unlike a token, a session is not used up by reading it.
    EXPECT_EQ(tokens.session(s).value_or(0), 9u);
    // The session was opened one second past the token life, so it ends at t0 + kTokenLife +
    // kSessionLife + 1 s. Two seconds here puts the clock one second beyond that end.
    tokens.setNow(t0 + lobbyd::PageTokens::kTokenLife + lobbyd::PageTokens::kSessionLife + std::chrono::seconds(2));
    EXPECT_FALSE(tokens.session(s));
}

using testsupport::Dribbler;
using testsupport::httpExchange;

TEST_F(WebServiceTest, ServesFormPostsOverHttp)
{
    platform::http::HttpServer server([this](const Request& r) { return m_web->handle(r); });
    // Port 0 lets the system pick a free port, which server.port() then reports, so tests running
    // side by side do not collide.
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    server.start();
    // The name is percent-encoded UTF-8 and must be stored decoded, as the lookup below shows. The
    // trailing "&" leaves an empty last field, which must not spoil the others.
    std::string body = "domain=1&password=secret99&password2=secret99&username=%E7%8E%A9%E5%AE%B6%E4%B9%99&";
    std::string response = httpExchange(server.port(), "POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                   "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                                                       + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // rfind with position 0 can match only at the very start, so this means "begins with". An
    // empty answer gives npos and fails as well.
    EXPECT_EQ(response.rfind("HTTP/1.1 200", 0), 0u) << response;
    EXPECT_TRUE(m_check->findByName("玩家乙"));
    std::string update = httpExchange(server.port(), "POST /atrium/update.xml HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(update.find("<version>2.3.4</version>"), std::string::npos);
    // An oversized body is refused without being read into a page.
    std::string big(200 * 1024, 'a');
    // The body is 200 * 1024 = 204800 bytes and its Content-Length states that size truthfully, so
    // the 413 is about size and not about a mismatch.
    std::string refused = httpExchange(server.port(), "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                                  "application/x-www-form-urlencoded\r\nContent-Length: "
                                                      + std::to_string(big.size()) + "\r\nConnection: close\r\n\r\n" + big);
    EXPECT_EQ(refused.rfind("HTTP/1.1 413", 0), 0u) << refused.substr(0, 100);
    server.stop();
}

TEST_F(WebServiceTest, SlowClientsNeitherHoldTheServiceNorOutstayTheirRequestDeadline)
{
    platform::http::HttpServerOptions options;
    options.requestDeadlineMs = 1500;
    platform::http::HttpServer server([this](const Request& r) { return m_web->handle(r); }, options);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    server.start();
    // Registered directly, before the slow clients connect, because the "page token" row needs an
    // existing account.
    ASSERT_EQ(registerUser("alice", "secret99").status, 200);

    std::vector<std::unique_ptr<Dribbler>> attack;
    for (int i = 0; i < 4; ++i)
        attack.push_back(std::make_unique<Dribbler>(server.port()));

    // While they dribble, honest requests are answered at once.
    struct Row {
        const char* name;
        std::string request;
    };
    const std::string token = "username=alice&password=secret99";
    const std::string registration = "username=bob_2&password=secret99&password2=secret99";
    const Row rows[] = {
        {"update file", "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"},
        {"page token", "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: " + std::to_string(token.size()) + "\r\nConnection: close\r\n\r\n" + token},
        {"registration", "POST /GameDBService/free_reg/free.jsp HTTP/1.1\r\nHost: x\r\nContent-Type: "
                         "application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(registration.size())
                             + "\r\nConnection: close\r\n\r\n" + registration},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string answer = httpExchange(server.port(), row.request, 1000);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 80);
    }
    // Without this check the rows above would prove little: had the slow clients been cut already,
    // nothing would have competed with the honest requests. It also means that those requests
    // together must finish within the 1500 ms deadline.
    for (const auto& d : attack)
        EXPECT_FALSE(d->cutOff()) << "the attack still runs while the honest requests are served";

    // Each request has a deadline as a whole, however busily its bytes come.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // All four clients share one limit of ten seconds, so a server that cuts nobody makes the test
    // fail instead of hang.
    for (const auto& d : attack) {
        while (!d->cutOff() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(d->cutOff());
        // The second 1000 ms are slack for a busy machine. A connection may last up to 2500 ms
        // here before it counts as outstaying its deadline.
        EXPECT_LT(d->heldFor(), std::chrono::milliseconds(1500 + 1000));
    }
    attack.clear();
    server.stop();
}

TEST_F(WebServiceTest, EachRequestHasItsOwnDeadlineHoweverItsBytesTrickle)
{
    platform::http::HttpServerOptions options;
    options.requestDeadlineMs = 1500;
    // Kept well above the request deadline, so a connection cut before 2500 ms cannot have been
    // ended by the idle limit.
    options.idleMs = 5000;
    platform::http::HttpServer server([this](const Request& r) { return m_web->handle(r); }, options);
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    server.start();
    // The head stops inside the X-Pad value with no line end, so however many bytes arrive, it
    // never becomes a complete request.
    const std::string next = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nX-Pad: " + std::string(200, 'b');
    struct Row {
        const char* name;
        testsupport::Trickle trickle;
    };
    testsupport::Trickle body;
    body.opening = "POST /login/token HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                   "Content-Length: 100\r\n\r\n";
    body.piece = [](int) { return std::string("a"); };
    // After an answer on a kept-alive connection, the next request byte by byte.
    testsupport::Trickle keptAlive;
    keptAlive.answeredFirst = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\n\r\n";
    // Piece n is the n-th character of the unfinished request. The text is 249 characters long, so
    // piece 0 is "G" and piece 249 starts again at "G"; the modulo keeps substr in range. The text
    // is captured by value, so copies of the Trickle do not depend on the local variable.
    keptAlive.piece = [next](int n) { return next.substr(static_cast<size_t>(n) % next.size(), 1); };
    const Row rows[] = {
        {"head lines", {}},
        {"a body after its whole head", body},
        {"the next request on a kept-alive connection", keptAlive},
    };
    std::vector<std::unique_ptr<Dribbler>> clients;
    for (const Row& row : rows) {
        clients.push_back(std::make_unique<Dribbler>(server.port(), row.trickle));
        ASSERT_TRUE(clients.back()->connected()) << row.name;
    }
    // Each is cut its deadline after its first byte, not later.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // The loop also stops for a client that is done without having been cut, and the assertion
        // below then fails at once instead of after the full minute.
        while (!clients[i]->cutOff() && !clients[i]->done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Only the kept-alive client has a first request to be answered. Its answer proves that
        // the connection was cut during the second request.
        if (!rows[i].trickle.answeredFirst.empty()) {
            EXPECT_TRUE(clients[i]->answered());
        }
        ASSERT_TRUE(clients[i]->cutOff());
        EXPECT_LT(clients[i]->heldFor(), std::chrono::milliseconds(1500 + 1000));
        // The lower bound catches a cut that comes too early. Together the bounds accept 1000 to
        // 2500 ms around the deadline of 1500.
        EXPECT_GT(clients[i]->heldFor(), std::chrono::milliseconds(1000));
    }
    clients.clear();
    server.stop();
}

TEST_F(WebServiceTest, RegistrationsAndShortMessagesComeAtAMeasuredPace)
{
    const auto t0 = std::chrono::steady_clock::now();
    // With the clock standing still no allowance grows back, so the counts below do not depend on
    // how long hundreds of posts take.
    m_web->setNow(t0);
    auto registerFrom = [this](const std::string& name, const std::string& address) {
        return post("/GameDBService/free_reg/free.jsp",
                    "username=" + name + "&password=secret99&password2=secret99", address)
            .status;
    };
    int created = 0;
    // Each attempt has a new name, so a refusal cannot be a 409 for a duplicate; only the
    // allowance is left as the reason.
    for (int i = 0; i < 200; ++i)
        created += registerFrom("flood" + std::to_string(i), "10.0.0.1") == 200;
    EXPECT_EQ(created, 5) << "a few at once from one address";
    EXPECT_EQ(registerFrom("flood200", "10.0.0.1"), 429);
    EXPECT_EQ(registerFrom("other_1", "10.0.0.2"), 200) << "another address has its own allowance";
    m_web->setNow(t0 + std::chrono::minutes(10));
    EXPECT_EQ(registerFrom("flood201", "10.0.0.1"), 200) << "one more after ten minutes";
    EXPECT_EQ(registerFrom("flood202", "10.0.0.1"), 429);
    // Five from the first burst, one from the second address and one after ten minutes make seven.
    // The posts answered with 429 left no account behind.
    EXPECT_EQ(m_check->accountCount(), 7u);

    // Short messages: ten per account at once, thirty per address.
    for (const char* name : {"alice", "carol", "dave_1", "eve_1", "bob_1"})
        ASSERT_EQ(m_check->create(name, "secret99", HashCost::minimal()), AccountStore::CreateResult::Created);
    // Bob receives all the messages. He and the senders were created through m_check, since
    // registering them by form would have drawn on the registration allowance.
    const uint32_t bob = m_check->findByName("bob_1")->id;
    // Spends a new token on the message list and cuts the session out of the page. If the page has
    // no session the result is empty, which the size check in the loop catches.
    auto sessionOf = [this](const std::string& name) {
        Response list = get("/ZURuvuRudore/servlet/messageList.zr", {{"token", token(name, "secret99")}});
        size_t at = list.body.find("name=\"session\" value=\"");
        return at == std::string::npos ? std::string() : list.body.substr(at + 22, 48);
    };
    struct Row {
        const char* sender;
        const char* address;
        int stored; // of 300 sent at once
    };
    const Row rows[] = {
        {"alice", "10.0.0.5", 10},
        {"carol", "10.0.0.5", 10},
        {"dave_1", "10.0.0.5", 10},
        {"eve_1", "10.0.0.5", 0}, // the address has used its thirty
        {"eve_1", "10.0.0.6", 10},
    };
    const std::string text(500, 'x');
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.sender) + " from " + row.address);
        const std::string session = sessionOf(row.sender);
        ASSERT_EQ(session.size(), 48u);
        // Bob's messages add up from row to row, so the difference is compared: after alice he has
        // 10, after carol 20, and each is judged on 10.
        const size_t before = m_check->messageCount(bob);
        for (int i = 0; i < 300; ++i)
            post("/ZURuvuRudore/servlet/sendMessage.zr", "session=" + session + "&toname=bob_1&text=" + text, row.address);
        EXPECT_EQ(m_check->messageCount(bob) - before, static_cast<size_t>(row.stored));
    }
    // Alice spent her ten at t0 + 10 minutes, so this is six seconds later. The address is a new
    // one, which leaves her account's allowance as the only limit being tested.
    m_web->setNow(t0 + std::chrono::minutes(10) + std::chrono::seconds(6));
    EXPECT_EQ(post("/ZURuvuRudore/servlet/sendMessage.zr", "session=" + sessionOf("alice") + "&toname=bob_1&text=hi",
                   "10.0.0.7")
                  .status,
              200)
        << "one more after six seconds";
}

TEST(WebServiceTlsTest, OffLoopbackTheWebServiceWantsTheLobbysCertificate)
{
    struct Row {
        const char* webBind;
        bool tls;
    };
    const Row rows[] = {{"127.0.0.1", false}, {"127.0.0.2", false}, {"localhost", false},
                        {"0.0.0.0", true},    {"192.168.1.10", true}, {"::", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.webBind);
        std::vector<std::string> args = {"lobbyd", "--web-bind", row.webBind};
        // The pointer list is rebuilt on each call, because args grows between the two parses and
        // the insertion may move its strings.
        auto parse = [&args](lobbyd::LobbyConfig& config, std::string& error) {
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            return config.parse(static_cast<int>(argv.size()), argv.data(), error);
        };
        lobbyd::LobbyConfig config;
        std::string error;
        // Without a certificate, parsing must fail for exactly the rows that want TLS. The second
        // parse adds one and must succeed for all rows, loopback included.
        EXPECT_EQ(parse(config, error), !row.tls) << error;
        EXPECT_EQ(config.webWantsTls(), row.tls);
        args.insert(args.end(), {"--tls-cert", "c.pem", "--tls-key", "k.pem"});
        lobbyd::LobbyConfig withCertificate;
        EXPECT_TRUE(parse(withCertificate, error)) << error;
    }
}

TEST_F(WebServiceTest, HandsOutOnlyTheFilesOfItsReleaseFolder)
{
    TempFolder outside("web-outside");
    outside.write("secret.txt", "not for players");
    const std::string release = m_dir.file("release");
    m_dir.write("release/update.xml", "<update><version>9</version></update>");
    // The length is given because the content holds a zero byte, at which a plain literal would
    // end: 8 characters of markup plus two bytes make 10. It checks that files are handed out byte
    // for byte.
    m_dir.write("release/LocationCfg/rooms.xml", std::string("<rooms/>\0\xff", 10));
    // This name begins with the folder's own name, so comparing paths as plain text by prefix
    // would wrongly count it as inside the release folder.
    m_dir.write("release.txt", "beside the release");
    lobbyd::WebOptions options{"2.3.4", HashCost::minimal()};
    options.releaseFolder = release;
    std::string error;
    lobbyd::WebService web(AccountStore::open(m_dir.file("accounts.db"), error), options);
    // The path from the release folder to the outside file, climbing with ".." and written with
    // forward slashes, so that it really leads there when followed.
    const std::string up = std::filesystem::relative(outside.file("secret.txt"), release).generic_string();
    struct Row {
        std::string path;
        int status;
        std::string body;
    } rows[] = {
        {"/update/update.xml", 200, "<update><version>9</version></update>"},
        {"/update/LocationCfg/rooms.xml", 200, std::string("<rooms/>\0\xff", 10)},
        {"/update/LocationCfg/missing.xml", 404, ""},
        {"/update/LocationCfg", 404, ""},
        {"/update/../release.txt", 404, ""},
        {"/update/LocationCfg/../../release.txt", 404, ""},
        {"/update/" + up, 404, ""},
        {"/update/" + outside.file("secret.txt"), 404, ""},
        {"/update//" + outside.file("secret.txt"), 404, ""},
        {"/update/./update.xml", 404, ""},
        {"/update/LocationCfg\\..\\..\\release.txt", 404, ""},
        {"/other/update.xml", 200, "<update><version>2.3.4</version></update>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        Request r;
        r.method = "POST";
        r.path = row.path;
        Response answer = web.handle(r);
        EXPECT_EQ(answer.status, row.status);
        if (row.status == 200) {
            EXPECT_NE(answer.body.find(row.body), std::string::npos);
        }
        // Looked for in each answer, whatever its status, so that an error page cannot give away
        // the contents either.
        EXPECT_EQ(answer.body.find("not for players"), std::string::npos);
        EXPECT_EQ(answer.body.find("beside the release"), std::string::npos);
    }
}

TEST_F(WebServiceTest, PagesReadTheStoreWhileARegistrationHashes)
{
    // The hash of a registration waits until the test has read a page from the store.
    std::mutex lock;
    std::condition_variable changed;
    bool hashing = false, release = false;
    lobbyd::WebOptions options{"2.3.4", HashCost::minimal()};
    // Runs on the registering thread. It reports that hashing has begun, then waits for the test's
    // permission; wait_for gives up the mutex meanwhile, so the test can take it. After 20 seconds
    // it goes on regardless, so a failing test still ends.
    options.hasher = [&](const std::string& password, HashCost cost) {
        std::unique_lock<std::mutex> guard(lock);
        hashing = true;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return release; });
        return lobbyd::PasswordHash::make(password, cost);
    };
    std::string error;
    lobbyd::WebService web(AccountStore::open(m_dir.file("accounts.db"), error), options);
    // Created through m_check, which does not use the waiting hasher, so this returns without
    // anyone's permission.
    ASSERT_EQ(m_check->create("alice", "secret99", HashCost::minimal()), AccountStore::CreateResult::Created);
    Request tokenForm;
    tokenForm.method = "POST";
    tokenForm.path = "/login/token";
    tokenForm.form = {{"username", "alice"}, {"password", "secret99"}};
    tokenForm.params = tokenForm.form;
    Request page;
    page.method = "GET";
    page.path = "/orvanelogin.php";
    // The token is fetched before the registration starts, so that only the page itself runs
    // during the hash.
    page.params = {{"token", web.handle(tokenForm).body}};

    std::thread registration([&] {
        Request r;
        r.method = "POST";
        r.path = "/GameDBService/free_reg/free.jsp";
        r.form = {{"username", "bob_1"}, {"password", "secret99"}, {"password2", "secret99"}};
        r.params = r.form;
        web.handle(r);
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        // Not an ASSERT: leaving the test here would destroy a thread that has not been joined,
        // which terminates the program.
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return hashing; }));
    }
    // Read on a thread of its own: a store locked through the hash would hold it.
    std::atomic<int> status{0};
    std::thread reader([&] { status = web.handle(page).status; });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Zero means no answer yet, as no HTTP status is 0. The wait of five seconds is shorter than
    // the hasher's twenty, so a page stuck behind the hash is still at 0 when it is checked.
    while (status == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(status, 200) << "the page waited for the hash";
    {
        // The flag changes under the mutex, so the change cannot fall between the hasher's look at
        // it and its going to sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    // Both threads use locals of this test by reference, so they must end before it returns. Bob's
    // account can be expected only after this join.
    registration.join();
    reader.join();
    EXPECT_TRUE(m_check->findByName("bob_1"));
}

TEST_F(WebServiceTest, NamesAndPasswordsCountOnlyFromTheFormBody)
{
    ASSERT_EQ(registerUser("alice", "secret99").status, 200);
    platform::http::HttpServer server([this](const Request& r) { return m_web->handle(r); });
    ASSERT_TRUE(server.listen("127.0.0.1", 0));
    server.start();
    const std::string creds = "username=alice&password=secret99";
    const std::string newUser = "username=carol&password=secret99&password2=secret99";
    struct Row {
        const char* name;
        std::string path;
        std::string body;
        const char* status; // of the answer's status line
    };
    const Row rows[] = {
        {"token: credentials in the address only", "/login/token?" + creds, "", "HTTP/1.1 403"},
        {"token: password in the address, name in the body", "/login/token?password=secret99", "username=alice",
         "HTTP/1.1 403"},
        {"token: credentials in the body", "/login/token", creds, "HTTP/1.1 200"},
        {"registration: fields in the address only", "/GameDBService/free_reg/free.jsp?" + newUser, "", "HTTP/1.1 400"},
        {"registration: fields in the body", "/GameDBService/free_reg/free.jsp", newUser, "HTTP/1.1 200"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Sent over a real connection, where the values in the address and those in the body
        // arrive apart.
        std::string answer = testsupport::httpPostForm(server.port(), row.path, row.body);
        EXPECT_EQ(answer.rfind(row.status, 0), 0u) << answer.substr(0, 80);
    }
    EXPECT_TRUE(m_check->findByName("carol"));
    // Alice and carol. Had the registration from the address been stored, the last row would have
    // met a duplicate and got 409 instead of 200.
    EXPECT_EQ(m_check->accountCount(), 2u);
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
    // The post gives stage 1 to those at 0 or 4 and leaves 3 and 9 as they are. One session serves
    // all four posts, so taking the right does not use it up.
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
    // The last row left the stage at 9, which an accepted post would also keep. From 0 an accepted
    // post would give 1, so staying at 0 shows that the forged session changed nothing.
    ASSERT_TRUE(m_check->setMatchStage(alice, 0));
    EXPECT_EQ(post(path, "session=forged&take=1").status, 403);
    EXPECT_EQ(m_check->matchStage(alice), 0u);
}

TEST_F(WebServiceTest, MatchInformationFilesExistForTheMatchRoomsOnly)
{
    // 301 and 320 are the first and last match rooms; 300 and 321 below lie just outside them, and
    // "0301x" has a valid number spoiled by a trailing letter.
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
