#pragma once
// The accounts of the community in one SQLite file (WAL mode): name and
// Argon2id password hash, nickname, wealth, coupons, experience, figure and
// results; the addresses each account logged in from lately, with its
// standing at each; the short messages and friend lists the web pages keep;
// and, per game server, the number of the last hand report applied, so that
// a report sent again after a lost link is not counted twice.
//
// Every statement is prepared with bound parameters. One store is one
// connection, used by one thread at a time; the lobby loop and the web
// service each open their own.

#include "servers/lobbyd/PasswordHash.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace lobbyd {

struct Account {
    uint32_t id = 0;
    std::string name;
    std::string nickname;
    std::string passwordHash;
    int64_t wealth = 0;
    int64_t coupons = 0;
    uint32_t experience = 0;
    uint32_t modelId = 1;
    uint32_t clothesId = 1;
    uint8_t sex = 'M';
    uint32_t wins = 0;
    uint32_t losses = 0;
    uint32_t draws = 0;
    bool robot = false;
};

// One seat's outcome of one hand, as a game server reports it.
struct ScoreChange {
    uint32_t userId = 0;
    int64_t delta = 0;
    uint32_t experience = 0;
};

struct ShortMessage {
    uint32_t id = 0;
    uint32_t fromId = 0;
    std::string fromName;
    std::string text;
    int64_t sentAt = 0;
};

class AccountStore {
public:
    enum class CreateResult { Created, Duplicate, Invalid, Failed };
    static constexpr int64_t kStartWealth = 10000;

    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // Opens or creates the file; null with a reason on failure.
    static std::unique_ptr<AccountStore> open(const std::string& path, std::string& error);

    // Checks name and password (AccountRules), hashes the password and adds the
    // account. invalidReason receives the rule's text for Invalid. Reserved
    // words pass only with allowReserved (the operator's own accounts).
    CreateResult create(const std::string& name, const std::string& password, HashCost cost, uint32_t* id = nullptr,
                        std::string* invalidReason = nullptr, bool robot = false, bool allowReserved = false);
    // The checks of create() before the hash: Invalid with the reason, or
    // Duplicate; Created when the account may be made.
    CreateResult check(const std::string& name, const std::string& password, std::string* invalidReason = nullptr,
                       bool allowReserved = false);
    // Adds an account whose password was hashed (and checked) beforehand, so
    // that a caller may hash without holding its lock on the store.
    CreateResult insertHashed(const std::string& name, const std::string& passwordHash, uint32_t* id = nullptr,
                              bool robot = false);
    std::optional<Account> findByName(const std::string& name);
    std::optional<Account> findById(uint32_t id);
    size_t accountCount();
    // A new hash of the same password (made at another cost).
    bool setPasswordHash(uint32_t id, const std::string& passwordHash);

    // The addresses an account logged in from lately (the newest few are
    // kept), so that its owner is told apart from guessers after a restart,
    // each with the first login there and the days logged in there since.
    // at: the login's time (seconds of the Unix epoch), now when not given.
    static constexpr size_t kLoginAddressesKept = 8;
    static constexpr int64_t kDay = 24 * 60 * 60;
    bool rememberLoginAddress(uint32_t id, const std::string& address, std::optional<int64_t> at = std::nullopt);
    bool isLoginAddressOf(uint32_t id, const std::string& address);
    // The account's standing at an address it logged in from (nothing for
    // another address): the days (UTC) on which its owner logged in there
    // successfully, but no more than the whole days since the first of them.
    // So logins of one day, however many, give none until a day after the
    // first; a single login long ago gives one, as does the second day in a
    // row, and it grows by one a day at most: what an account made for a
    // crowd lacks. An address remembered by an earlier version, which kept
    // only the last login there, counts from that login as its first.
    std::optional<uint32_t> standingAt(uint32_t id, const std::string& address,
                                       std::optional<int64_t> at = std::nullopt);

    // Applies one hand report in one transaction. False when the report (source,
    // sequence) was applied before or the write failed; applied tells which.
    bool applyHand(const std::string& source, uint64_t sequence, const std::vector<ScoreChange>& changes,
                   bool* alreadyApplied = nullptr);
    uint64_t lastReport(const std::string& source);

    bool addMessage(uint32_t fromId, uint32_t toId, const std::string& text);
    std::vector<ShortMessage> messagesFor(uint32_t toId, size_t limit);
    size_t messageCount(uint32_t toId);
    // Messages newer than the last one the player's list showed.
    size_t unreadMessageCount(uint32_t toId);
    // The player's list showed every message up to upToId.
    bool markMessagesRead(uint32_t toId, uint32_t upToId);
    bool saveFriendList(uint32_t userId, const std::string& title, const std::string& content);
    std::optional<std::string> friendList(uint32_t userId);
    // The player's stage in the mahjong match (0: no right to play yet).
    uint32_t matchStage(uint32_t userId);
    bool setMatchStage(uint32_t userId, uint32_t stage);

private:
    explicit AccountStore(sqlite3* db) : m_db(db) {}
    bool exec(const char* sql);
    // Brings the tables of a file made by an earlier version up to date.
    bool migrate();
    std::optional<Account> findBy(const char* sql, const std::string* text, int64_t number);

    sqlite3* m_db;
};

}
