#pragma once
// The community web service: the pages and forms the lobby and the game
// clients open or post to. The login page, free registration, the update
// service's "update.xml" files, page tokens, the community page, short
// messages and their count, the friend-list upload, match pages and the banner.
//
// Pages that show or change a player's own things take a page token (see
// PageTokens), never a password: a token is bought with name and password in
// a form post to "/login/token". Every text from outside is HTML-escaped
// before it is put into a page.
//
// handle() is thread-safe: the HTTP workers call it at once. Every password
// hash, a new account's and a check's, runs in the shared LoginWorkers; a
// request that waits for one is answered from there, so no HTTP worker waits
// on a hash, and one the queue cannot take is refused with 503.

#include "servers/lobbyd/AccountStore.h"
#include "servers/lobbyd/GuessLimiter.h"
#include "servers/lobbyd/LoginWorkers.h"
#include "servers/lobbyd/PageTokens.h"
#include "servers/lobbyd/WebServiceAllowance.h"

#include "platform/http/HttpServer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

namespace lobbyd {

struct WebOptions {
    std::string version;             // answered in every "update.xml" outside the release
    HashCost hashCost;               // of accounts registered here
    // The release handed out under "/update/": "/update/<path>" is the file
    // at <path> in this folder (an "update.xml" or a file one lists). Empty: none.
    std::string releaseFolder = "";
    size_t maxMessageBytes = 600;
    // Shared with the lobby port, so both doors count the same guesses; one
    // of its own when none is given.
    std::shared_ptr<GuessLimiter> guesses;
    // The password checks, shared with the lobby port likewise; a small pool
    // of its own at hashCost when none is given.
    std::shared_ptr<LoginWorkers> checks;
    // Accounts one address may register: a few at once, then one per ten minutes.
    AllowanceRule registrationsPerAddress{5, std::chrono::minutes(10)};
    // Short messages: one account ten at once, then one per six seconds; one
    // address (players behind one router) thirty, then one per two seconds.
    AllowanceRule messagesPerAccount{10, std::chrono::seconds(6)};
    AllowanceRule messagesPerAddress{30, std::chrono::seconds(2)};
    // How a new password is hashed (tests watch it); empty: PasswordHash::make.
    std::function<std::string(const std::string& password, HashCost cost)> hasher;
};

class WebService {
public:
    // The longest friend list stored: more than the lobby can send in one
    // request (CzHttpCli's 20 KiB), so a list it sends is never cut.
    static constexpr size_t kMaxFriendListBytes = 24 * 1024;

    WebService(std::unique_ptr<AccountStore> store, WebOptions options);
    // Answers that come after the service is gone are 503.
    ~WebService();
    // Answers now or later, from any thread (platform::http::AsyncHandler).
    void handle(const platform::http::Request& request, platform::http::Respond respond);
    // Waits for the answer (tests and in-process callers, not an HTTP worker).
    platform::http::Response handle(const platform::http::Request& request);
    PageTokens& tokens() { return m_tokens; }
    // Fixes the clock of the allowances (tests).
    void setNow(WebServiceAllowance::Clock::time_point now) { m_fixedNow = now; }

private:
    using Request = platform::http::Request;
    using Response = platform::http::Response;
    using Respond = platform::http::Respond;

    // What a hash's finished callback reaches the service through: null
    // once the service is gone. Callbacks hold it shared while they run.
    struct Life {
        std::shared_mutex lock;
        WebService* web = nullptr;
    };

    // Every page but those that wait for a hash.
    Response answerNow(const Request& r);
    Response loginPage(const Request& r);
    void registration(const Request& r, Respond respond);
    // A new account's hash is done (empty: it could not be made).
    Response registered(const std::string& name, const std::string& hash, const std::string& form);
    Response updateFile(const Request& r);
    Response releaseFile(const std::string& path);
    void issueToken(const Request& r, Respond respond);
    // The check of the token form's password is done.
    Response tokenChecked(const std::string& name, uint32_t userId, const std::string& address,
                          const LoginWorkers::Job& done);
    Response communityPage(const Request& r);
    Response messageList(const Request& r);
    Response sendMessage(const Request& r);
    Response friendListUpload(const Request& r);
    Response shortMessageCount(const Request& r);
    Response matchRoomInfo(const Request& r);
    Response matchPage(const Request& r, const char* title);
    Response bannerPage(const Request& r);
    Response notFound();

    // The user a page request proves: a page token (used up here) or, in a
    // form post, the page session it opened. 0 for none.
    uint32_t provenUser(const Request& r, std::string* session);
    std::optional<Account> account(uint32_t id);
    WebServiceAllowance::Clock::time_point now() const;

    std::mutex m_storeLock;
    std::unique_ptr<AccountStore> m_store;
    WebOptions m_options;
    PageTokens m_tokens;
    WebServiceAllowance m_registrations;
    WebServiceAllowance m_messagesByAccount;
    WebServiceAllowance m_messagesByAddress;
    std::optional<WebServiceAllowance::Clock::time_point> m_fixedNow;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
};

}
