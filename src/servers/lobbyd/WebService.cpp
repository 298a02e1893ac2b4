/*
 * Routes a web request to the page or form behind its path and builds the answer. Registration and
 * token issue wait for a password hash: they hand a job to the LoginWorkers and answer from its
 * callback, while the other paths are answered before handle() returns. Callbacks reach the
 * service through the shared Life, which the destructor empties under an exclusive lock. A name
 * and password buy a one-use token, and provenUser() turns that token into a user and, on request,
 * a page session that later posts carry. HTTP and hash threads share one account store, guarded by
 * m_storeLock.
 */
#include "servers/lobbyd/WebService.h"

#include "servers/lobbyd/AccountRules.h"
#include "updater/UpdateManifest.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

namespace lobbyd {

using platform::http::htmlEscape;
using platform::http::Response;

namespace {

// Escapes the title but puts the body in as it stands, because it is HTML already: a caller must
// escape outside text before adding it to the body.
Response page(const std::string& title, const std::string& body, int status = 200)
{
    Response r;
    r.status = status;
    r.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title)
        + "</title></head>\n<body>\n<h2>" + htmlEscape(title) + "</h2>\n" + body + "</body></html>\n";
    // Pages hold no scripts of their own, and nobody else's may run in them.
    r.headers.emplace_back("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
    // Pages can carry a session id or a player's messages, so no cache may keep them.
    r.headers.emplace_back("Cache-Control", "no-store");
    return r;
}

// The XML goes out unchanged, so callers escape whatever they put into it.
Response xmlFile(const std::string& xml)
{
    Response r;
    r.contentType = "text/xml; charset=utf-8";
    r.body = xml;
    return r;
}

// The length is compared first: with a tail longer than s the subtraction would wrap round, and
// compare() throws for a start beyond the end.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The player's stage in the match as the lobby shows it.
const char* matchStageText(uint32_t stage)
{
    // The index is the stored stage: 0 is a newcomer, odd values 1 to 7 hold the right to play
    // rounds one to four, even values 2 to 8 are knocked out, and 9 has won. matchPage() relies on
    // this parity, so a new text must not shift the others.
    static const char* const kTexts[] = {"请获取参赛权", "第一关参赛权", "第二关被淘汰，请重新获取参赛权", "第二关参赛权",
                                         "第三关被淘汰，请重新获取参赛权", "第三关参赛权", "第四关被淘汰，请重新获取参赛权",
                                         "第四关参赛权", "第五关被淘汰，请重新获取参赛权", "优胜，请兑换奖励"};
    // A stage past the table, 10 or more, shows as empty text instead of reading beyond the array.
    return stage < sizeof kTexts / sizeof kTexts[0] ? kTexts[stage] : "";
}

// Both parts are escaped, so a value that came with the request cannot close the attribute and add
// markup of its own.
std::string hidden(const std::string& name, const std::string& value)
{
    return "<input type=\"hidden\" name=\"" + htmlEscape(name) + "\" value=\"" + htmlEscape(value) + "\">";
}

// An IPv4 address as the lobby port numbers it, so both doors share its turn
// among the password checks; any other text by its hash.
uint32_t addressKey(const std::string& address)
{
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) == 1)
        return a.s_addr; // network order, as the lobby port keeps it
    // Cutting the hash to 32 bits means two different texts can get the same key, and would then
    // share one turn.
    return static_cast<uint32_t>(std::hash<std::string>{}(address));
}

// The hashes' queue cannot take the request now.
Response unavailable()
{
    // Used both when a job is refused and when a job finishes after the service is gone.
    Response out;
    out.status = 503;
    out.contentType = "text/plain; charset=utf-8";
    out.headers.emplace_back("Retry-After", "5");
    out.body = "503 Service Unavailable\n";
    return out;
}

// Gives the server's local time, not the player's. localtime_r is needed because several threads
// build pages at once and localtime shares one static result. The text takes 16 characters and a
// terminator, well within the buffer.
std::string timeText(int64_t t)
{
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M", &tm);
    return buffer;
}

}

// The allowances read their rules from m_options, not from the parameter that was just moved from.
// That works because m_options is declared before them in the class, and members are initialised
// in declaration order.
WebService::WebService(std::unique_ptr<AccountStore> store, WebOptions options)
    : m_store(std::move(store)), m_options(std::move(options)), m_registrations(m_options.registrationsPerAddress),
      m_messagesByAccount(m_options.messagesPerAccount), m_messagesByAddress(m_options.messagesPerAddress)
{
    if (!m_options.guesses)
        m_options.guesses = std::make_shared<GuessLimiter>();
    if (!m_options.checks)
        m_options.checks = std::make_shared<LoginWorkers>(2, m_options.hashCost);
    // From here on a finished hash can reach the service.
    m_life->web = this;
}

// The exclusive lock waits for callbacks that are inside the service, and later ones find null and
// answer 503. The callbacks own a share of Life, so the lock they take still exists after this
// object is gone. The members are destroyed only after this body has run.
WebService::~WebService()
{
    std::unique_lock<std::shared_mutex> guard(m_life->lock);
    m_life->web = nullptr;
}

WebServiceAllowance::Clock::time_point WebService::now() const
{
    return m_fixedNow ? *m_fixedNow : WebServiceAllowance::Clock::now();
}

// Takes m_storeLock itself, so a caller must not hold it already: std::mutex cannot be locked
// twice by one thread.
std::optional<Account> WebService::account(uint32_t id)
{
    std::lock_guard<std::mutex> guard(m_storeLock);
    return m_store->findById(id);
}

// Turns the callback form into a blocking call. The callback shares ownership of the promise,
// because a hash thread may still be inside set_value() when get() returns here and this frame
// ends.
Response WebService::handle(const Request& r)
{
    auto answer = std::make_shared<std::promise<Response>>();
    std::future<Response> result = answer->get_future();
    handle(r, [answer](Response out) { answer->set_value(std::move(out)); });
    return result.get();
}

// Only the two paths that need a hash receive the callback itself. A GET of "/login/token" falls
// through to answerNow(), which has no such page and answers 404.
void WebService::handle(const Request& r, Respond respond)
{
    const std::string& p = r.path;
    if (p == "/GameDBService/free_reg/free.jsp")
        return registration(r, std::move(respond));
    if (p == "/login/token" && r.method == "POST")
        return issueToken(r, std::move(respond));
    respond(answerNow(r));
}

// The first match wins, so the order of the tests matters. The paths tested together with POST
// answer 404 to other methods.
Response WebService::answerNow(const Request& r)
{
    const std::string& p = r.path;
    if (p == "/login/login.htm" || p == "/" || p == "/index.htm")
        return loginPage(r);
    // This stands before the general update.xml test, so with a release folder set
    // "/update/update.xml" comes from the folder, and without one it gets the generated answer.
    // The prefix is 8 characters long: "/update/a/b.xml" asks for "a/b.xml".
    if (!m_options.releaseFolder.empty() && p.rfind("/update/", 0) == 0)
        return releaseFile(p.substr(8));
    if (endsWith(p, "/update.xml") || p == "update.xml")
        return updateFile(r);
    if (p == "/orvanelogin.php")
        return communityPage(r);
    if (p == "/ZURuvuRudore/servlet/messageList.zr")
        return messageList(r);
    if (p == "/ZURuvuRudore/servlet/sendMessage.zr" && r.method == "POST")
        return sendMessage(r);
    if (p == "/ZURuvuRudore/servlet/updateInformation.zr" && r.method == "POST")
        return friendListUpload(r);
    if (p == "/ZURuvuRudore/servlet/shortMsgCount.zr" && r.method == "POST")
        return shortMessageCount(r);
    if (p.rfind("/matchroom/room_info/matchroom_info_", 0) == 0 && endsWith(p, ".xml"))
        return matchRoomInfo(r);
    if (p == "/ZURuvuRudore/csMatch/csMatchLogin.zr")
        return matchPage(r, "获取参赛权");
    if (p == "/ZURuvuRudore/match/client_dialog/matchDialog.jsp")
        return matchPage(r, "比赛");
    if (p == "/banner/banner.htm")
        return bannerPage(r);
    if (p == "/recharge.html")
        return page("充值", "<p>本社区的游戏币只能在游戏中赢取，不能购买。</p>\n");
    if (p == "/download/")
        // Where a lobby that cannot update itself sends its player.
        return page("下载客户端",
                    "<p>您的客户端已损坏或无法升级。请从社区的发行版重新安装最新客户端，"
                    "安装后用原来的账号登录即可。</p>\n");
    return notFound();
}

Response WebService::notFound()
{
    // The update check looks for this text.
    return page("404 Not Found", "<p>404 Not Found</p>\n", 404);
}

Response WebService::loginPage(const Request&)
{
    return page("Orvane社区",
                "<p>欢迎来到Orvane社区！请在下面输入用户名和密码登录。</p>\n"
                "<p>还没有账号？点击“免费注册”，几秒钟就能开始游戏。</p>\n");
}

namespace {

// The maxlength limits only guide the browser; a post can carry anything, so registration() has
// the store check name and password again.
std::string registrationForm(const std::string& domain)
{
    return "<form method=\"post\" action=\"/GameDBService/free_reg/free.jsp\">\n" + hidden("domain", domain)
        + "\n<p>用户名：<input name=\"username\" maxlength=\"16\"></p>\n"
          "<p>密码：<input type=\"password\" name=\"password\" maxlength=\"49\"></p>\n"
          "<p>确认密码：<input type=\"password\" name=\"password2\" maxlength=\"49\"></p>\n"
          "<p><input type=\"submit\" value=\"注册\"></p>\n</form>\n"
          "<p>用户名为2到16个字母、数字、下划线或汉字；密码为6到49个字节。</p>\n";
}

// Maps a store result to a page: 200, 409, 400 or 500. The form is finished HTML and goes in
// unescaped, while name and reason are escaped here.
Response registrationAnswer(AccountStore::CreateResult result, const std::string& name, const std::string& reason,
                            const std::string& form)
{
    switch (result) {
    case AccountStore::CreateResult::Created:
        return page("注册成功", "<p>账号 " + htmlEscape(name) + " 已注册，请关闭本窗口并登录。</p>\n");
    case AccountStore::CreateResult::Duplicate:
        return page("免费注册", "<p class=\"error\">该用户名已被注册</p>\n" + form, 409);
    case AccountStore::CreateResult::Invalid:
        return page("免费注册", "<p class=\"error\">" + htmlEscape(reason) + "</p>\n" + form, 400);
    case AccountStore::CreateResult::Failed:
        break;
    }
    return page("免费注册", "<p class=\"error\">注册失败，请稍后再试</p>\n" + form, 500);
}

}

// Runs the cheap refusals first: method, matching passwords, the store's check, the address's
// allowance. Only then does it queue the hash, and registered() writes the account when that is
// done.
void WebService::registration(const Request& r, Respond respond)
{
    const std::string form = registrationForm(r.param("domain"));
    if (r.method != "POST")
        return respond(page("免费注册", form));

    // What makes an account comes from the form alone, never from an address.
    std::string name = r.formParam("username");
    std::string password = r.formParam("password");
    // A mistyped repeat is answered before the allowance is touched, so it costs the address no
    // turn.
    if (password != r.formParam("password2"))
        return respond(page("免费注册", "<p class=\"error\">两次输入的密码不一致</p>\n" + form, 400));
    std::string reason;
    AccountStore::CreateResult result;
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Created here means only that the name and password would be accepted; nothing is
        // written. Another request can take the name while the hash runs, so insertHashed() gives
        // the final result and may still answer Duplicate.
        result = m_store->check(name, password, &reason);
    }
    if (result != AccountStore::CreateResult::Created)
        return respond(registrationAnswer(result, name, reason, form));
    // With the default rule an address may register five accounts at once; a sixth gets 429 until
    // ten minutes have given one turn back.
    if (!m_registrations.take(r.remoteAddress, now()))
        return respond(page("免费注册", "<p class=\"error\">注册太频繁，请稍后再试</p>\n", 429));
    // The hash takes long and 64 MiB: it waits its turn among the others,
    // and the store stays open to every other page meanwhile.
    LoginWorkers::Job job;
    job.address = addressKey(r.remoteAddress);
    job.password = std::move(password);
    // Captures the hasher and cost by value, because it runs on a worker after this function has
    // returned. The cost handed in by the worker is ignored in favour of the one set for
    // registrations.
    job.make = [hasher = m_options.hasher, cost = m_options.hashCost](const std::string& pw, HashCost) {
        return hasher ? hasher(pw, cost) : PasswordHash::make(pw, cost);
    };
    // The name, the form and respond are copies, since the request may be gone by the time this
    // runs. respond is copied rather than moved because the refusal below needs it too.
    job.finished = [life = m_life, name, form, respond](LoginWorkers::Job& done) {
        // Held until the answer is given, so the destructor cannot finish while registered() is
        // using the service.
        std::shared_lock<std::shared_mutex> alive(life->lock);
        if (!life->web)
            return respond(unavailable());
        respond(life->web->registered(name, done.ok ? done.newHash : std::string(), form));
    };
    // A job that was not queued is answered here; its finished callback must not run as well, or
    // the request would get two answers.
    if (m_options.checks->submit(std::move(job)) != LoginWorkers::Submitted::Queued)
        respond(unavailable());
}

// Runs from the job's callback. An empty hash leaves the result at Failed and so becomes the 500
// page, without touching the store.
Response WebService::registered(const std::string& name, const std::string& hash, const std::string& form)
{
    AccountStore::CreateResult result = AccountStore::CreateResult::Failed;
    if (!hash.empty()) {
        std::lock_guard<std::mutex> guard(m_storeLock);
        result = m_store->insertHashed(name, hash);
    }
    return registrationAnswer(result, name, std::string(), form);
}

Response WebService::releaseFile(const std::string& path)
{
    // Only plain names below the release folder: nothing else on the disk is handed out.
    if (!updater::isConfinedPath(path))
        return notFound();
    // The path must have passed the check above: joined with an absolute path, operator/ drops the
    // release folder and keeps the absolute path alone.
    const std::filesystem::path file = std::filesystem::path(m_options.releaseFolder) / path;
    std::error_code ec;
    // With an error code the test does not throw; a missing file, a directory or an unreadable
    // parent folder is answered with 404.
    if (!std::filesystem::is_regular_file(file, ec))
        return notFound();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the fail bit set without end-of-file, and is answered
    // as not found rather than as an empty file.
    if (!in && !in.eof())
        return notFound();
    Response r;
    r.contentType = endsWith(path, ".xml") ? "text/xml; charset=utf-8" : "application/octet-stream";
    r.body = std::move(bytes);
    return r;
}

// The answer is the same whichever folder the requested path names.
Response WebService::updateFile(const Request&)
{
    return xmlFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update><version>" + htmlEscape(m_options.version)
                   + "</version></update>\n");
}

namespace {

// The successful answer's body is the token itself, hence no-store.
Response tokenAnswer(int status, std::string body)
{
    Response out;
    out.status = status;
    out.contentType = "text/plain; charset=utf-8";
    out.headers.emplace_back("Cache-Control", "no-store");
    out.body = std::move(body);
    return out;
}

}

// Looks up the account, asks the guess limiter, then queues the password check; tokenChecked()
// finishes the work. Store lookups come first because the limiter wants to know whether the
// address belongs to the account.
void WebService::issueToken(const Request& r, Respond respond)
{
    const std::string name = r.formParam("username");
    std::optional<Account> a;
    std::optional<uint32_t> standing;
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        a = m_store->findByName(name);
        if (a)
            standing = m_store->standingAt(a->id, r.remoteAddress);
    }
    const bool ownersAddress = standing.has_value();
    // A wait above zero refuses the request before any hash is spent. An admitted guess is settled
    // later: succeeded() for a right password, unchecked() where none was tried, and neither call
    // for a wrong one.
    if (auto wait = m_options.guesses->admit(name, r.remoteAddress, ownersAddress); wait.count() > 0) {
        Response out;
        out.status = 429;
        out.contentType = "text/plain; charset=utf-8";
        // Rounds milliseconds up to whole seconds: 1 gives 1, 1000 gives 1 and 1001 gives 2.
        // Rounding down could tell a client to come back too early.
        out.headers.emplace_back("Retry-After", std::to_string((wait.count() + 999) / 1000));
        out.body = "429 Too Many Requests\n";
        return respond(std::move(out));
    }
    LoginWorkers& checks = *m_options.checks;
    // A name without an account (or a robot's) is checked against a stand-in
    // hash, like a wrong password in all but the answer.
    const bool checkable = a && !a->robot;
    const uint32_t id = checkable ? a->id : 0;
    LoginWorkers::Job job;
    job.address = addressKey(r.remoteAddress);
    job.account = id;
    // Only the account's own addresses take the known line: one any account
    // logged in from is cheap to come by.
    job.known = checkable && ownersAddress;
    // The optional is read only when known is true, which implies that it holds a value.
    job.standing = job.known ? *standing : 0;
    job.hash = checkable ? a->passwordHash : checks.standInHash();
    // The password counts only from the form body: an address ends up in logs and histories.
    job.password = r.formParam("password");
    job.finished = [life = m_life, name, id, address = r.remoteAddress, respond](LoginWorkers::Job& done) {
        std::shared_lock<std::shared_mutex> alive(life->lock);
        if (!life->web)
            return respond(unavailable());
        respond(life->web->tokenChecked(name, id, address, done));
    };
    if (checks.submit(std::move(job)) != LoginWorkers::Submitted::Queued) {
        m_options.guesses->unchecked(name, r.remoteAddress); // no password was tried
        respond(unavailable());
    }
}

// Runs from the job's callback and turns the outcome into 503, 403 or 200 with a token.
Response WebService::tokenChecked(const std::string& name, uint32_t userId, const std::string& address,
                                  const LoginWorkers::Job& done)
{
    // A refused job tried no password, so the guess is taken back and the client is asked to
    // retry.
    if (done.refused) {
        m_options.guesses->unchecked(name, address);
        return unavailable();
    }
    // One answer serves both a wrong password and a name without an account, so the reply does not
    // tell which names exist.
    if (!done.ok || userId == 0)
        return tokenAnswer(403, "403 Forbidden\n");
    m_options.guesses->succeeded(name, address);
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Recorded only after a right password; issueToken() asks for the address's standing at
        // the next login.
        m_store->rememberLoginAddress(userId, address);
        // The check may hand back a new hash to store. Writing an empty one would replace the
        // account's password hash with nothing.
        if (!done.newHash.empty())
            m_store->setPasswordHash(userId, done.newHash);
    }
    return tokenAnswer(200, m_tokens.issueToken(userId));
}

// Returns the user id or 0, and writes *session only on success. A posted session field decides
// alone: if it has expired, a token in the same request is not tried. Redeeming uses the token up,
// so call this once per request.
uint32_t WebService::provenUser(const Request& r, std::string* session)
{
    if (r.method == "POST" && r.hasForm("session")) {
        std::string id = r.formParam("session");
        if (auto user = m_tokens.session(id)) {
            if (session)
                *session = id;
            return *user;
        }
        return 0;
    }
    if (auto user = m_tokens.redeemToken(r.param("token"))) {
        // A session is opened only for callers that ask for one, as pages without a follow-up form
        // have no use for it.
        if (session)
            *session = m_tokens.openSession(*user);
        return *user;
    }
    return 0;
}

Response WebService::communityPage(const Request& r)
{
    std::optional<Account> a;
    if (uint32_t user = provenUser(r, nullptr))
        a = account(user);
    if (!a)
        return page("Orvane社区", "<p>请从大厅打开本页。</p>\n", 403);
    char line[256];
    // The fixed text is 59 bytes in UTF-8; a 20-character amount and four counts of up to 10
    // digits bring it to 119, so nothing is cut.
    std::snprintf(line, sizeof line, "<p>游戏币：%lld　经验：%u　胜：%u　负：%u　和：%u</p>\n",
                  static_cast<long long>(a->wealth), a->experience, a->wins, a->losses, a->draws);
    return page("Orvane社区", "<p>" + htmlEscape(a->nickname) + "，欢迎回来！</p>\n" + line);
}

Response WebService::messageList(const Request& r)
{
    std::string session;
    uint32_t user = provenUser(r, &session);
    if (!user)
        return page("短消息", "<p>请从大厅打开短消息。</p>\n", 403);
    std::vector<ShortMessage> messages;
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Lists at most 50 messages. The first one's id is what markMessagesRead() receives, so
        // marking depends on the order the store returns; front() needs the test for an empty
        // list.
        messages = m_store->messagesFor(user, 50);
        // Listed is read: the lobby's count of new messages falls back to 0.
        if (!messages.empty())
            m_store->markMessagesRead(user, messages.front().id);
    }
    std::string body = "<table>\n";
    for (const ShortMessage& m : messages)
        body += "<tr><td>" + htmlEscape(timeText(m.sentAt)) + "</td><td>" + htmlEscape(m.fromName) + "</td><td>"
            + htmlEscape(m.text) + "</td></tr>\n";
    body += "</table>\n";
    if (messages.empty())
        body += "<p>没有短消息。</p>\n";
    // The token that opened this page is used up, so the form carries the session instead. The
    // recipient can be filled in beforehand through "toname".
    body += "<form method=\"post\" action=\"/ZURuvuRudore/servlet/sendMessage.zr\">\n" + hidden("session", session)
        + "\n<p>发给：<input name=\"toname\" maxlength=\"16\" value=\"" + htmlEscape(r.param("toname"))
        + "\"></p>\n<p><textarea name=\"text\" rows=\"3\" cols=\"40\"></textarea></p>\n"
          "<p><input type=\"submit\" value=\"发送\"></p>\n</form>\n";
    return page("短消息", body);
}

Response WebService::sendMessage(const Request& r)
{
    std::string session;
    uint32_t user = provenUser(r, &session);
    if (!user || session.empty())
        return page("短消息", "<p>请从大厅打开短消息。</p>\n", 403);
    std::string text = r.param("text");
    // The limit counts bytes: the default 600 holds 200 Chinese characters at three bytes each in
    // UTF-8, the number the error text names.
    if (text.empty() || text.size() > m_options.maxMessageBytes)
        return page("短消息", "<p class=\"error\">消息不能为空，也不能超过200个字</p>\n", 400);
    const std::string sender = std::to_string(user);
    const auto at = now();
    // Both allowances are asked before either is charged, so a full address does not cost the
    // account a turn. take() can still fail after has(), because another request may take the last
    // turn in between.
    if (!m_messagesByAccount.has(sender, at) || !m_messagesByAddress.has(r.remoteAddress, at)
        || !m_messagesByAccount.take(sender, at) || !m_messagesByAddress.take(r.remoteAddress, at))
        return page("短消息", "<p class=\"error\">发送太频繁，请稍后再试</p>\n", 429);
    // Held to the end of the function, so no other page of this service changes the store between
    // finding the recipient and adding the message.
    std::lock_guard<std::mutex> guard(m_storeLock);
    std::optional<Account> to = m_store->findByName(r.param("toname"));
    if (!to)
        return page("短消息", "<p class=\"error\">没有这个用户</p>\n", 404);
    if (!m_store->addMessage(user, to->id, text))
        return page("短消息", "<p class=\"error\">发送失败</p>\n", 500);
    return page("短消息", "<p>已发送给 " + htmlEscape(to->nickname) + "。</p>\n<form method=\"post\" "
                "action=\"/ZURuvuRudore/servlet/messageList.zr\">" + hidden("session", session)
                + "<input type=\"submit\" value=\"返回\"></form>\n");
}

Response WebService::friendListUpload(const Request& r)
{
    // The upload names its owner; only a page token proves it.
    uint32_t user = provenUser(r, nullptr);
    Response out;
    out.contentType = "text/plain; charset=utf-8";
    if (!user) {
        out.status = 403;
        out.body = "403 Forbidden\n";
        return out;
    }
    std::string content = r.param("content");
    // Exactly 24576 bytes are still accepted; one more is refused and the stored list stays as it
    // was.
    if (content.size() > kMaxFriendListBytes) {
        // Cut, it would lose friends (or half a character) without a word.
        out.status = 413;
        out.body = "413 Payload Too Large\n";
        return out;
    }
    std::lock_guard<std::mutex> guard(m_storeLock);
    if (!m_store->saveFriendList(user, r.param("title"), content)) {
        out.status = 500;
        out.body = "FAILED\n";
        return out;
    }
    out.body = "OK\n";
    return out;
}

Response WebService::shortMessageCount(const Request& r)
{
    // Asked every few seconds: a token opens a page session, which the
    // lobby then keeps posting (never in an address) until it runs out.
    std::string session;
    uint32_t user = provenUser(r, &session);
    Response out;
    out.contentType = "text/plain; charset=utf-8";
    out.headers.emplace_back("Cache-Control", "no-store");
    if (!user) {
        out.status = 403;
        out.body = "403 Forbidden\n";
        return out;
    }
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        count = m_store->unreadMessageCount(user);
    }
    // Two lines: the count, then the session to post next time. A request that proved itself by a
    // session gets the same id back.
    out.body = std::to_string(count) + "\n" + session + "\n";
    return out;
}

Response WebService::matchRoomInfo(const Request& r)
{
    const std::string prefix = "/matchroom/room_info/matchroom_info_";
    // Relies on answerNow() having matched both the prefix and ".xml", whose length is the 4:
    // "matchroom_info_305.xml" leaves "305".
    std::string digits = r.path.substr(prefix.size(), r.path.size() - prefix.size() - 4);
    // Nine digits fit even a 32-bit long, and the digit test keeps out the signs and leading
    // spaces strtol would accept.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return notFound();
    const long room = std::strtol(digits.c_str(), nullptr, 10);
    if (room < 301 || room > 320)
        return notFound();
    // Printed from the number, so a request for "0305" is answered as room 305.
    const std::string id = std::to_string(room);
    return xmlFile("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<matchroom id=\"" + id + "\"><name>麻将比赛" + id
                   + "号房间</name><info>获得参赛权后点击“进入比赛”，四人满桌即开赛。每关胜出进入下一关，"
                     "五关全胜为优胜。</info><rounds><round>第一关：参赛权即可参加</round>"
                     "<round>第二关至第五关：上一关胜出</round><round>优胜：可兑换奖励</round></rounds></matchroom>\n");
}

// Shows the player's stage and, on a post with "take", grants the right to play round one. Two
// paths share it and differ only in title.
Response WebService::matchPage(const Request& r, const char* title)
{
    std::string session;
    std::optional<Account> a;
    if (uint32_t user = provenUser(r, &session))
        a = account(user);
    if (!a)
        return page(title, "<p>请从大厅打开本页。</p>\n", 403);
    uint32_t stage = 0;
    std::string done;
    {
        std::lock_guard<std::mutex> guard(m_storeLock);
        // Read and changed under one lock, so two posts at once cannot both act on the same old
        // stage. Stage 4 goes back to 1; stages 3 and 9 are odd and stay.
        stage = m_store->matchStage(a->id);
        // Taking the right to play: a newcomer or a player knocked out starts again at the first round.
        if (r.method == "POST" && !session.empty() && r.param("take") == "1" && (stage == 0 || stage % 2 == 0)) {
            // If the write fails, the page shows the old stage and offers the button again.
            if (m_store->setMatchStage(a->id, 1)) {
                stage = 1;
                done = "<p class=\"ok\">已获得第一关参赛权，请回到大厅点击“进入比赛”。</p>\n";
            }
        }
    }
    std::string body = "<p>选手：" + htmlEscape(a->nickname) + "</p>\n<p>比赛状态：" + matchStageText(stage) + "</p>\n" + done;
    // Tested again after a possible change, so a player who has just taken the right no longer
    // sees the button. The form posts back to whichever path was opened.
    if (stage == 0 || stage % 2 == 0)
        body += "<form method=\"post\" action=\"" + htmlEscape(r.path) + "\">" + hidden("session", session)
            + hidden("take", "1") + "<input type=\"submit\" value=\"获取参赛权\"></form>\n";
    return page(title, body);
}

Response WebService::bannerPage(const Request&)
{
    return page("Orvane社区", "<p>邀请好友一起来玩，人越多越热闹！</p>\n");
}

}
