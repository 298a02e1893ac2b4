/*
 * Tests the account store on real SQLite files in a temporary folder: file permissions, accounts
 * and passwords, hand reports, messages, friend lists and the login addresses remembered for each
 * account. Passwords are hashed at the minimal cost, which keeps the many account creations quick.
 * Where a test asks what survives, it destroys the store and opens the same path again. Most tests
 * walk a table of rows over one store or file, so in those about addresses a row can build on what
 * the rows before it left, and their order matters.
 */
#include "servers/lobbyd/AccountStore.h"
#include "servers/lobbyd/SqlStatement.h"

#include "TempFolder.h"

using testsupport::TempFolder;

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using lobbyd::AccountStore;
using lobbyd::HashCost;
using Result = AccountStore::CreateResult;

// GoogleTest makes a new fixture for each test, so no accounts carry over between tests. Within
// one test open() uses the same path each time, which is how a test reopens its own data.
class AccountStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<AccountStore> open()
    {
        std::string error;
        auto store = AccountStore::open(m_dir.file("accounts.db"), error);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failure is
        // recorded here and the null store goes back to the caller.
        EXPECT_TRUE(store) << error;
        return store;
    }
    TempFolder m_dir;
};

TEST_F(AccountStoreTest, TheDatabaseIsReadableByItsOwnerAlone)
{
    // A usual umask would leave a new file readable by every local user.
    const mode_t oldMask = ::umask(022);
    struct Row {
        const char* name;
        bool existsBefore; // as 0644, left by an earlier run
    };
    const Row rows[] = {{"created here", false}, {"left readable before", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = m_dir.file(std::string(row.existsBefore ? "old" : "new") + ".db");
        if (row.existsBefore) {
            // Opening the stream creates an empty file, which SQLite accepts as a new database.
            // The chmod then sets 0644 exactly, whatever the umask took away.
            std::ofstream(path).close();
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }
        std::string error;
        auto store = AccountStore::open(path, error);
        ASSERT_TRUE(store) << error;
        // The write makes SQLite create the -wal and -shm files checked below. The store has to
        // stay open meanwhile, because closing the last connection normally removes them.
        ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal()), Result::Created);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            struct stat st {};
            ASSERT_EQ(::stat((path + suffix).c_str(), &st), 0);
            // The mask drops the file type bits and leaves the permissions. The two side files
            // hold account data as well, so they must be as private as the database.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    ::umask(oldMask);
}

TEST_F(AccountStoreTest, CreatesAccountsWithHashedPasswords)
{
    auto store = open();
    uint32_t id = 0;
    ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal(), &id), Result::Created);
    EXPECT_NE(id, 0u);
    auto a = store->findByName("ALICE"); // names are matched without regard to case
    ASSERT_TRUE(a);
    EXPECT_EQ(a->id, id);
    EXPECT_EQ(a->nickname, "alice");
    EXPECT_EQ(a->wealth, AccountStore::kStartWealth);
    EXPECT_EQ(a->passwordHash.find("secret99"), std::string::npos);
    // With position 0, rfind can match at the very start and nowhere else, so this tests the
    // prefix.
    EXPECT_EQ(a->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(lobbyd::PasswordHash::verify(a->passwordHash, "secret99"));
    EXPECT_FALSE(lobbyd::PasswordHash::verify(a->passwordHash, "secret98"));
    // The name differs from the first just in case, so it must be refused, and the count below
    // shows that no second row was added.
    EXPECT_EQ(store->create("Alice", "another1", HashCost::minimal()), Result::Duplicate);
    EXPECT_EQ(store->accountCount(), 1u);
}

TEST_F(AccountStoreTest, RefusesNamesAndPasswordsOutsideTheRules)
{
    struct Row {
        const char* name;
        const char* user;
        const char* password;
        Result result;
    };
    // All rows go into the same store. The name carol comes up in three refused rows; since none
    // of them creates her, each is refused for its password and not as a duplicate. The byte C3
    // opens a two-byte sequence that ends too early, and C0 AF is a forbidden longer spelling of
    // the slash.
    const Row rows[] = {
        {"plain", "bob_2", "goodpass", Result::Created},
        {"chinese name", "玩家甲", "goodpass", Result::Created},
        {"sql in the name", "x'; DROP TABLE accounts;--", "goodpass", Result::Invalid},
        {"sql quote only", "bob'--", "goodpass", Result::Invalid},
        {"blank inside", "bob smith", "goodpass", Result::Invalid},
        {"markup", "<b>bob</b>", "goodpass", Result::Invalid},
        {"one character", "b", "goodpass", Result::Invalid},
        {"seventeen characters", "abcdefghijklmnopq", "goodpass", Result::Invalid},
        {"malformed utf-8", "bo\xC3", "goodpass", Result::Invalid},
        {"overlong utf-8 slash", "bo\xC0\xAF", "goodpass", Result::Invalid},
        {"short password", "carol", "12345", Result::Invalid},
        {"password with a control character", "carol", "12345\n678", Result::Invalid},
        {"fifty-byte password", "carol", "01234567890123456789012345678901234567890123456789", Result::Invalid},
        {"sql in the password is only a password", "dave", "' OR '1'='1", Result::Created},
    };
    auto store = open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string reason;
        EXPECT_EQ(store->create(row.user, row.password, HashCost::minimal(), nullptr, &reason), row.result);
        if (row.result == Result::Invalid) {
            // A refusal has to come with a text that says why.
            EXPECT_FALSE(reason.empty());
        }
    }
    // The three are bob_2, 玩家甲 and dave.
    EXPECT_EQ(store->accountCount(), 3u); // the table survived every name
    auto dave = store->findByName("dave");
    ASSERT_TRUE(dave);
    EXPECT_TRUE(lobbyd::PasswordHash::verify(dave->passwordHash, "' OR '1'='1"));
    // Used as a name, the condition finds nobody: it is compared as text and does not become part
    // of the query.
    EXPECT_FALSE(store->findByName("' OR '1'='1"));
}

TEST_F(AccountStoreTest, HandReportsApplyOnceAndSurviveReopening)
{
    uint32_t a = 0, b = 0;
    {
        auto store = open();
        ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal(), &a), Result::Created);
        ASSERT_EQ(store->create("bob_1", "secret99", HashCost::minimal(), &b), Result::Created);
        ASSERT_TRUE(store->applyHand("gamed-lord", 1, {{a, 40, 1}, {b, -40, 1}}));
        bool again = false;
        // The same source and number a second time is refused, and the flag tells the caller that
        // it was a repeat and not some other failure.
        EXPECT_FALSE(store->applyHand("gamed-lord", 1, {{a, 40, 1}, {b, -40, 1}}, &again));
        EXPECT_TRUE(again);
        ASSERT_TRUE(store->applyHand("gamed-lord", 2, {{a, 0, 1}, {b, 0, 1}}));
        // Numbers are counted for each source separately, so 1 from gamed-pig is a new report
        // although gamed-lord has used it.
        ASSERT_TRUE(store->applyHand("gamed-pig", 1, {{a, -5, 2}}));
    }
    // The end of the block destroyed the first store, so everything below is read back from the
    // file.
    auto store = open();
    auto alice = store->findById(a);
    auto bob = store->findById(b);
    ASSERT_TRUE(alice && bob);
    // For alice 40 + 0 - 5 = 35 and experience 1 + 1 + 2 = 4, with the sign of each amount
    // deciding between win, draw and loss. Had the repeated report counted, she would stand at 75
    // and 5.
    EXPECT_EQ(alice->wealth, AccountStore::kStartWealth + 35);
    EXPECT_EQ(bob->wealth, AccountStore::kStartWealth - 40);
    EXPECT_EQ(alice->experience, 4u);
    EXPECT_EQ(alice->wins, 1u);
    EXPECT_EQ(alice->losses, 1u);
    EXPECT_EQ(alice->draws, 1u);
    EXPECT_EQ(bob->losses, 1u);
    EXPECT_EQ(store->lastReport("gamed-lord"), 2u);
    EXPECT_EQ(store->lastReport("gamed-pig"), 1u);
    // A source that has not reported yet gives 0, below the first number used here.
    EXPECT_EQ(store->lastReport("gamed-dice"), 0u);
}

TEST_F(AccountStoreTest, KeepsShortMessagesAndFriendLists)
{
    auto store = open();
    uint32_t a = 0, b = 0;
    ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal(), &a), Result::Created);
    ASSERT_EQ(store->create("bob_1", "secret99", HashCost::minimal(), &b), Result::Created);
    ASSERT_TRUE(store->addMessage(a, b, "你好"));
    ASSERT_TRUE(store->addMessage(a, b, "second"));
    auto messages = store->messagesFor(b, 10);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "second"); // newest first
    EXPECT_EQ(messages[1].fromName, "alice");
    // Messages belong to the receiver; the sender has none.
    EXPECT_EQ(store->messageCount(a), 0u);
    // No saved list is an empty optional, which differs from any saved text.
    EXPECT_FALSE(store->friendList(a));
    ASSERT_TRUE(store->saveFriendList(a, "alice_FriendList", "bob_1,"));
    // The second save replaces the first, and the word NULL comes back as ordinary text, not as a
    // missing value.
    ASSERT_TRUE(store->saveFriendList(a, "alice_FriendList", "NULL"));
    EXPECT_EQ(store->friendList(a).value_or(""), "NULL");
}

}

namespace {

// An account remembers the newest eight addresses it logged in from; one used
// again counts as new, and each account keeps its own.
TEST_F(AccountStoreTest, KeepsTheNewestLoginAddressesOfEachAccount)
{
    auto store = open();
    ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal()), Result::Created);
    ASSERT_EQ(store->create("bob_1", "secret99", HashCost::minimal()), Result::Created);
    const uint32_t alice = store->findByName("alice")->id, bob = store->findByName("bob_1")->id;
    auto address = [](int i) { return "10.0.0." + std::to_string(i); };
    // Bob uses the address that alice will also use first. When hers is pushed out below, his must
    // remain.
    ASSERT_TRUE(store->rememberLoginAddress(bob, address(1)));
    struct Row {
        const char* name;
        std::vector<int> used;  // in this order, after those of the rows before
        std::vector<int> kept;  // all remembered now
    };
    // The rows build on each other. After twelve addresses 1 to 4 are gone. Using 5 again makes it
    // the newest, so 6 is then the oldest, and 13 pushes out 6 instead of 5.
    const Row rows[] = {
        {"eight", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"twelve: the oldest go", {9, 10, 11, 12}, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"the oldest used again stays, the next oldest goes", {5, 13}, {5, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // No time is given, so calls this close together can share a second; the order in which
        // they were made still has to decide which address is the oldest.
        for (int i : r.used)
            ASSERT_TRUE(store->rememberLoginAddress(alice, address(i)));
        // All thirteen are checked, so an address that should have been dropped is noticed as well
        // as one that is missing.
        for (int i = 1; i <= 13; ++i) {
            const bool kept = std::find(r.kept.begin(), r.kept.end(), i) != r.kept.end();
            EXPECT_EQ(store->isLoginAddressOf(alice, address(i)), kept) << address(i);
        }
    }
    EXPECT_TRUE(store->isLoginAddressOf(bob, address(1))) << "another account's addresses stay";
    EXPECT_FALSE(store->isLoginAddressOf(bob, address(2)));
}

// An account's standing at an address: the days on which its owner logged in
// there, but no more than the whole days since the first of them. Logins are
// given at their times; the standing is asked for at noon of day 20000 (UTC).
TEST_F(AccountStoreTest, TheStandingAtAnAddressCountsDaysNotLogins)
{
    constexpr int64_t kHour = 3600, kDay = 24 * kHour;
    // A fixed time, 20000 * 86400 + 43200 = 1728043200 seconds, makes the results independent of
    // the clock. Being noon, it puts a login 13 hours earlier on the day before.
    constexpr int64_t kNoon = 20000 * kDay + 12 * kHour;
    struct Row {
        const char* name;
        std::vector<int64_t> logins; // seconds before kNoon, in the order made
        int64_t askedAfter;          // seconds after kNoon
        uint32_t standing;
    };
    // The standing is the smaller of two numbers. Across midnight there are two login days but no
    // whole day since the first, so 0. Forty days ago there is one login day, so 1. Five daily
    // logins give five days but four whole days since the first, so 4, and 5 when asked a day
    // later. In the thirty-day row two of the four logins share a day, so 3.
    const Row rows[] = {
        {"one login just now", {0}, 0, 0},
        {"a burst of logins the same morning", {5 * kHour, 4 * kHour, 3 * kHour, 2 * kHour, kHour, 0}, 0, 0},
        {"logins either side of midnight, within a day", {13 * kHour, 0}, 0, 0},
        {"one login yesterday, a day ago", {kDay}, 0, 1},
        {"one login long ago", {40 * kDay}, 0, 1},
        {"a login a day for five days", {4 * kDay, 3 * kDay, 2 * kDay, kDay, 0}, 0, 4},
        {"the same, asked a day later", {4 * kDay, 3 * kDay, 2 * kDay, kDay, 0}, kDay, 5},
        {"first thirty days ago, twice on one day since, then three days ago",
         {30 * kDay, 20 * kDay, 20 * kDay - kHour, 3 * kDay}, 0, 3},
        {"ten logins on each of two days, the first a week ago", {7 * kDay, 7 * kDay - 60, 7 * kDay - 120, 7 * kDay - 180,
         7 * kDay - 240, 7 * kDay - 300, 7 * kDay - 360, 7 * kDay - 420, 7 * kDay - 480, 7 * kDay - 540, 6 * kDay,
         6 * kDay - 60, 6 * kDay - 120, 6 * kDay - 180, 6 * kDay - 240, 6 * kDay - 300, 6 * kDay - 360, 6 * kDay - 420,
         6 * kDay - 480, 6 * kDay - 540}, 0, 2},
    };
    auto store = open();
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        uint32_t id = 0;
        // Each row gets an account of its own, standing0 upward, so the days of one row do not add
        // to another's.
        ASSERT_EQ(store->create("standing" + std::to_string(n++), "secret99", HashCost::minimal(), &id), Result::Created);
        // All the accounts use one address, so days mixed up between accounts would show in the
        // results.
        for (int64_t before : r.logins)
            ASSERT_TRUE(store->rememberLoginAddress(id, "10.1.0.1", kNoon - before));
        // The optional keeps two answers apart: 0 for an address that is known but too new, and no
        // value for one that was not used.
        EXPECT_EQ(store->standingAt(id, "10.1.0.1", kNoon + r.askedAfter), std::optional<uint32_t>(r.standing));
        EXPECT_EQ(store->standingAt(id, "10.1.0.2", kNoon + r.askedAfter), std::nullopt) << "an address not used";
    }
    // What is kept is kept in the file.
    store.reset();
    // The reset has to come first: a plain assignment would open the new store while the old one
    // still held the file.
    store = open();
    // standing5 belongs to the sixth row, a login a day for five days, which gave 4 at the same
    // hour before the store was closed.
    EXPECT_EQ(store->standingAt(store->findByName("standing5")->id, "10.1.0.1", kNoon), std::optional<uint32_t>(4));
}

// A file of an earlier version, whose login addresses kept only the last
// login, opens with its accounts and addresses; such an address counts from
// its last login, as one day, and counts on from there.
TEST_F(AccountStoreTest, AFileOfAnEarlierVersionKeepsItsAddressesAndGainsStanding)
{
    constexpr int64_t kDay = 24 * 3600;
    constexpr int64_t kNoon = 20000 * kDay + 12 * 3600;
    // The same path that open() uses, so the store meets this older file instead of making a new
    // one.
    const std::string path = m_dir.file("accounts.db");
    {
        // The tables as the earlier version made them, with one account and
        // an address it last logged in from ten days ago.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // In this layout login_addresses holds nothing but the last login, with no first login and
        // no count of days. The store has to supply those when it opens the file.
        const char* schema = R"sql(
CREATE TABLE accounts(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, nickname TEXT NOT NULL,
  password_hash TEXT NOT NULL, wealth INTEGER NOT NULL, coupons INTEGER NOT NULL DEFAULT 0,
  experience INTEGER NOT NULL DEFAULT 0, model_id INTEGER NOT NULL DEFAULT 1, clothes_id INTEGER NOT NULL DEFAULT 1,
  sex INTEGER NOT NULL DEFAULT 77, wins INTEGER NOT NULL DEFAULT 0, losses INTEGER NOT NULL DEFAULT 0,
  draws INTEGER NOT NULL DEFAULT 0, robot INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL);
CREATE TABLE login_addresses(
  user_id INTEGER NOT NULL, address TEXT NOT NULL, last_login INTEGER NOT NULL, PRIMARY KEY(user_id, address));
CREATE INDEX login_addresses_address ON login_addresses(address);
INSERT INTO accounts(id, name, nickname, password_hash, wealth, created) VALUES(7, 'old_one', 'old_one', 'x', 123, 0);
)sql";
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        {
            // The statement has a block of its own so that it is gone before the close below;
            // sqlite3_close answers SQLITE_BUSY while a prepared statement remains.
            lobbyd::SqlStatement add(db, "INSERT INTO login_addresses(user_id, address, last_login) VALUES(7, ?1, ?2)");
            ASSERT_TRUE(add.bind(1, std::string("10.2.0.1")).bind(2, kNoon - 10 * kDay).run());
        }
        ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    }
    struct Row {
        const char* name;
        int64_t loginBefore; // a login now, seconds before kNoon; negative: none
        uint32_t standing;   // at kNoon
    };
    // At first one day is known and ten whole days have passed since, so 1. The second row shows
    // that opening the file again does not convert it twice. A login today makes two days, still
    // under ten, so 2, and a repeat on the same day leaves it at 2.
    const Row rows[] = {
        {"opened: the last login is the first known", -1, 1},
        {"opened again, nothing changed", -1, 1},
        {"a login today counts another day", 0, 2},
        {"another login the same day counts none", 0, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Opened anew for each row and closed at its end, so every row also runs the opening steps
        // on what the row before left in the file.
        auto store = open();
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->findByName("old_one"));
        EXPECT_EQ(store->findByName("old_one")->wealth, 123);
        if (r.loginBefore >= 0) {
            ASSERT_TRUE(store->rememberLoginAddress(7, "10.2.0.1", kNoon - r.loginBefore));
        }
        EXPECT_TRUE(store->isLoginAddressOf(7, "10.2.0.1"));
        EXPECT_EQ(store->standingAt(7, "10.2.0.1", kNoon), std::optional<uint32_t>(r.standing));
        EXPECT_EQ(store->standingAt(7, "10.2.0.2", kNoon), std::nullopt);
        // The file's other tables work as in a new one.
        EXPECT_TRUE(store->addMessage(7, 7, "hello"));
    }
}

}
