#include "servers/lobbyd/AccountStore.h"

#include "TempFolder.h"

using testsupport::TempFolder;

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <sys/stat.h>

namespace {

using lobbyd::AccountStore;
using lobbyd::HashCost;
using Result = AccountStore::CreateResult;

class AccountStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<AccountStore> open()
    {
        std::string error;
        auto store = AccountStore::open(m_dir.file("accounts.db"), error);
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
            std::ofstream(path).close();
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        }
        std::string error;
        auto store = AccountStore::open(path, error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(store->create("alice", "secret99", HashCost::minimal()), Result::Created);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            SCOPED_TRACE(suffix);
            struct stat st {};
            ASSERT_EQ(::stat((path + suffix).c_str(), &st), 0);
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
    EXPECT_EQ(a->passwordHash.rfind("$argon2id$", 0), 0u);
    EXPECT_TRUE(lobbyd::PasswordHash::verify(a->passwordHash, "secret99"));
    EXPECT_FALSE(lobbyd::PasswordHash::verify(a->passwordHash, "secret98"));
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
            EXPECT_FALSE(reason.empty());
        }
    }
    EXPECT_EQ(store->accountCount(), 3u); // the table survived every name
    auto dave = store->findByName("dave");
    ASSERT_TRUE(dave);
    EXPECT_TRUE(lobbyd::PasswordHash::verify(dave->passwordHash, "' OR '1'='1"));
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
        EXPECT_FALSE(store->applyHand("gamed-lord", 1, {{a, 40, 1}, {b, -40, 1}}, &again));
        EXPECT_TRUE(again);
        ASSERT_TRUE(store->applyHand("gamed-lord", 2, {{a, 0, 1}, {b, 0, 1}}));
        ASSERT_TRUE(store->applyHand("gamed-pig", 1, {{a, -5, 2}}));
    }
    auto store = open();
    auto alice = store->findById(a);
    auto bob = store->findById(b);
    ASSERT_TRUE(alice && bob);
    EXPECT_EQ(alice->wealth, AccountStore::kStartWealth + 35);
    EXPECT_EQ(bob->wealth, AccountStore::kStartWealth - 40);
    EXPECT_EQ(alice->experience, 4u);
    EXPECT_EQ(alice->wins, 1u);
    EXPECT_EQ(alice->losses, 1u);
    EXPECT_EQ(alice->draws, 1u);
    EXPECT_EQ(bob->losses, 1u);
    EXPECT_EQ(store->lastReport("gamed-lord"), 2u);
    EXPECT_EQ(store->lastReport("gamed-pig"), 1u);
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
    EXPECT_EQ(store->messageCount(a), 0u);
    EXPECT_FALSE(store->friendList(a));
    ASSERT_TRUE(store->saveFriendList(a, "alice_FriendList", "bob_1,"));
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
    ASSERT_TRUE(store->rememberLoginAddress(bob, address(1)));
    struct Row {
        const char* name;
        std::vector<int> used;  // in this order, after those of the rows before
        std::vector<int> kept;  // all remembered now
    };
    const Row rows[] = {
        {"eight", {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"twelve: the oldest go", {9, 10, 11, 12}, {5, 6, 7, 8, 9, 10, 11, 12}},
        {"the oldest used again stays, the next oldest goes", {5, 13}, {5, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        for (int i : r.used)
            ASSERT_TRUE(store->rememberLoginAddress(alice, address(i)));
        for (int i = 1; i <= 13; ++i) {
            const bool kept = std::find(r.kept.begin(), r.kept.end(), i) != r.kept.end();
            EXPECT_EQ(store->isLoginAddressOf(alice, address(i)), kept) << address(i);
        }
    }
    EXPECT_TRUE(store->isLoginAddressOf(bob, address(1))) << "another account's addresses stay";
    EXPECT_FALSE(store->isLoginAddressOf(bob, address(2)));
}

}
