// The friend list kept per login name in the settings store, its upload form,
// and what reaches the community web service (lobbyd's own, in-process) at
// the close: the upload only when the list changed, proven by a page token;
// and the short-message count asked through a page session.
#include "TempFolder.h"

#include "atrium/core/CuBuddyList.h"
#include "atrium/core/CuCommunityForms.h"
#include "atrium/core/CuHallUser.h"
#include "atrium/core/CuShortMsgCounter.h"
#include "atrium/core/CuUiQueue.h"
#include "foundation/core/Utf8.h"
#include "platform/http/HttpServer.h"
#include "platform/os/TlsStream.h"
#include "platform/settings/SettingsStore.h"
#include "servers/lobbyd/WebService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using NzFoundation::CzString;
using platform::settings::SettingsStore;

// The last part of the key is the owner's name, so it matches only lists given setOwner(u"alice").
const char kKey[] = "Software\\Orvane\\Buddy\\alice";

// The login goes into str0, which the upload form gives back as username for the player's own id.
// Friends are listed by nickname, so they can leave it empty.
void addUser(CuHallUserMgr& users, uint32_t id, const char16_t* nick, const char16_t* login = u"")
{
    CgUserData record;
    record.nickname = CzString(nick);
    record.str0 = CzString(login);
    addHallUser(users, id, record);
}

// A field the form lacks reads as "(none)", which keeps it apart from one that is present but
// empty or "NULL".
std::u16string param(const CzParamMap& form, const char16_t* name) { return form.get(name, u"(none)").text(); }

TEST(FriendListTest, LoadsUpToTheFirstGapAndSavesRenumbered)
{
    testsupport::TempFolder dir;
    SettingsStore store(dir.path().string());
    store.setText(kKey, "user0", u"30");
    store.setText(kKey, "user1", u"7");
    store.setText(kKey, "user3", u"99"); // behind a gap: not read
    store.setText("Software\\Orvane\\Buddy\\bob", "user0", u"5");

    CuBuddyList friends;
    friends.setOwner(u"alice");
    ASSERT_TRUE(friends.load(store));
    // The friends are a set, so the stored order 30, 7 comes back as 7, 30. Saving numbers them in
    // that order too.
    EXPECT_EQ(friends.friends(), (std::set<uint32_t>{7, 30}));
    // Loading does not count as a change; only add and remove do, which is what later decides on
    // an upload.
    EXPECT_TRUE(friends.unchanged());

    friends.add(12);
    friends.remove(30);
    friends.remove(1234); // not there: nothing but the flag
    EXPECT_FALSE(friends.unchanged());
    // The set is now {7, 12}, so user0 becomes 7 and user1 becomes 12. Values left from the longer
    // numbering must go, or a later load could read a removed friend again.
    friends.save(store);
    std::u16string v;
    ASSERT_TRUE(store.getText(kKey, "user0", v));
    EXPECT_EQ(v, u"7");
    ASSERT_TRUE(store.getText(kKey, "user1", v));
    EXPECT_EQ(v, u"12");
    EXPECT_FALSE(store.hasValue(kKey, "user2"));
    EXPECT_FALSE(store.hasValue(kKey, "user3")) << "the key is written afresh";
    EXPECT_TRUE(store.hasValue("Software\\Orvane\\Buddy\\bob", "user0")) << "another owner's list stays";

    // No key exists for this owner: load reports false and leaves the list empty.
    CuBuddyList nobody;
    nobody.setOwner(u"carol");
    EXPECT_FALSE(nobody.load(store));
    EXPECT_TRUE(nobody.friends().empty());
}

// The list holds what the lobby can ask about at once and no more: adding
// past it is refused, while removing and adding a friend already there work.
TEST(FriendListTest, AddingPastTheLargestListIsRefused)
{
    CuBuddyList list;
    for (uint32_t id = 1; id <= 1000; ++id)
        ASSERT_TRUE(list.add(id));
    struct Row {
        const char* name;
        bool remove; // else add
        uint32_t id;
        bool result;
        size_t size;
    };
    // The rows act on one list in turn, so their order matters: full at 1000, it drops to 999 when
    // 7 is removed, takes 5000 and is full again for 5001. Adding 7 while it is present succeeds
    // even at the limit because the size does not grow.
    const Row rows[] = {
        {"the thousand and first", false, 5000, false, 1000},
        {"one already there", false, 7, true, 1000},
        {"one removed", true, 7, true, 999},
        {"then another fits", false, 5000, true, 1000},
        {"and the next does not", false, 5001, false, 1000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.remove ? list.remove(r.id) : list.add(r.id), r.result);
        EXPECT_EQ(list.friends().size(), r.size);
    }
    EXPECT_FALSE(list.contains(5001));
}

TEST(FriendListTest, UploadFormListsNicknamesUpToTheFirstUnknownFriend)
{
    CuHallUserMgr users;
    addUser(users, 1, u"小明", u"alice");
    addUser(users, 5, u"老王");
    addUser(users, 9, u"阿花");
    addUser(users, 8, u""); // known, but no nickname yet

    struct Row {
        const char* name;
        // A set, so {9, 5} is walked as 5, 9 and the expected text follows id order, not the order
        // written in the row.
        std::set<uint32_t> friends;
        const char16_t* content;
    } rows[] = {
        {"all known, in id order", {9, 5}, u"老王,阿花,"},
        {"stops at one without a nickname", {5, 8, 9}, u"老王,"},
        {"stops at one the table lacks", {4, 5}, u"NULL"},
        {"none", {}, u"NULL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CuBuddyList friends;
        for (uint32_t id : row.friends)
            friends.add(id);
        // Id 1 is the player, whose record supplies username and title. The last argument reaches
        // actionType as its final three digits, 1234 giving 234.
        CzParamMap form = friends.uploadForm(users, 1, 1234);
        EXPECT_EQ(param(form, u"username"), u"alice");
        EXPECT_EQ(param(form, u"toname"), u"FriendStat");
        EXPECT_EQ(param(form, u"title"), u"小明_FriendList");
        // A comma follows every nickname, the last included. With {4, 5} the walk stops at 4
        // before anything is listed, so the content is "NULL" although 5 is known.
        EXPECT_EQ(param(form, u"content"), row.content);
        EXPECT_EQ(param(form, u"actionType"), u"234");
    }
}

// Runs the web service behind a real HTTP server on a loopback port. The service owns one account
// store; m_check is a second one on the same database file, through which tests prepare data and
// see what the service stored.
class CommunityServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto store = lobbyd::AccountStore::open(m_dir.file("accounts.db"), error);
        ASSERT_TRUE(store) << error;
        m_web = std::make_unique<lobbyd::WebService>(std::move(store), lobbyd::WebOptions{"1", lobbyd::HashCost::minimal()});
        m_check = lobbyd::AccountStore::open(m_dir.file("accounts.db"), error);
        // Tests log in as alice with this password, and bob_1 serves as friend and message sender.
        for (const char* name : {"alice", "bob_1"})
            ASSERT_EQ(m_check->create(name, "secret99", lobbyd::HashCost::minimal()),
                      lobbyd::AccountStore::CreateResult::Created);
        m_http = std::make_unique<platform::http::HttpServer>(
            [this](const platform::http::Request& r) { return m_web->handle(r); });
        // Port 0 lets the system pick a free port, so server() gives a usable address only after
        // this call.
        ASSERT_TRUE(m_http->listen("127.0.0.1", 0));
        m_http->start();
    }
    CuCommunityServer server() const { return {"127.0.0.1", m_http->port(), 5000}; }

    testsupport::TempFolder m_dir;
    std::unique_ptr<lobbyd::WebService> m_web;
    std::unique_ptr<lobbyd::AccountStore> m_check;
    // Declared last so it is destroyed first: its handler calls into m_web, which must still exist
    // while requests can arrive.
    std::unique_ptr<platform::http::HttpServer> m_http;
};

TEST_F(CommunityServiceTest, TheCloseUploadsOnlyAChangedListWithAToken)
{
    CuHallUserMgr users;
    addUser(users, 1, u"alice", u"alice");
    addUser(users, 2, u"bob_1");
    const uint32_t alice = m_check->findByName("alice")->id;
    CuCommunityForms forms(server());
    std::filesystem::create_directories(m_dir.file("config"));
    SettingsStore store(m_dir.file("config"));

    // Unchanged: the store is written, nothing is posted.
    CuBuddyList same;
    same.setOwner(u"alice");
    // Starts at -1 so that the 0 expected below proves the call wrote it; 0 stands for nothing
    // posted.
    int status = -1;
    ASSERT_TRUE(same.saveAndUpload(store, users, 1, forms, CzString(u"secret99"), &status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(m_check->friendList(alice));

    // A wrong password buys no token: nothing is posted, the local copy is written.
    CuBuddyList changed;
    changed.setOwner(u"alice");
    changed.add(2);
    // The result is true even though no upload took place: it does not report the upload's
    // outcome, which has to be read from status or uploadFailed.
    ASSERT_TRUE(changed.saveAndUpload(store, users, 1, forms, CzString(u"wrong-pass"), &status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(m_check->friendList(alice));
    // A second store loaded from the same folder shows that the list reached the disk and not just
    // the first store's memory.
    SettingsStore reread(m_dir.file("config"));
    ASSERT_TRUE(reread.load());
    std::u16string v;
    ASSERT_TRUE(reread.getText(kKey, "user0", v));
    EXPECT_EQ(v, u"2");

    // The failed attempt left the list counting as changed, so the same object uploads now that
    // the password is right.
    ASSERT_TRUE(changed.saveAndUpload(store, users, 1, forms, CzString(u"secret99"), &status));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(m_check->friendList(alice).value_or(""), "bob_1,");

    // Every friend removed: "NULL" is posted.
    changed.remove(2);
    // The list is empty but still changed, so it must be posted; skipping it would leave "bob_1,"
    // on the server.
    ASSERT_TRUE(changed.saveAndUpload(store, users, 1, forms, CzString(u"secret99"), &status));
    EXPECT_EQ(m_check->friendList(alice).value_or(""), "NULL");
}

TEST_F(CommunityServiceTest, ALongListOfChineseNicknamesIsStoredAndAFailedUploadIsKnown)
{
    // Seventy friends with nicknames of sixteen Chinese characters: some 9 KiB of form.
    CuHallUserMgr users;
    addUser(users, 1, u"alice", u"alice");
    CuBuddyList many;
    many.setOwner(u"alice");
    std::u16string expected;
    for (uint32_t i = 0; i < 70; ++i) {
        std::u16string nick = u"好友昵称十六个汉字的长名字甲乙";
        // Fifteen fixed characters plus one that varies with i make sixteen, and keep the seventy
        // nicknames distinct.
        nick += static_cast<char16_t>(u'一' + i);
        ASSERT_EQ(nick.size(), 16u);
        addUser(users, 100 + i, nick.c_str());
        many.add(100 + i);
        // Ids rise with i, so this text is built in the same id order as the upload.
        expected += nick + u",";
    }
    std::filesystem::create_directories(m_dir.file("config"));
    SettingsStore store(m_dir.file("config"));
    const uint32_t alice = m_check->findByName("alice")->id;

    struct Row {
        const char* name;
        CuCommunityServer server;
        const char16_t* password;
        bool failed;
    };
    // The list is not touched between rows, yet the later two still attempt an upload: a
    // successful one does not make the list count as unchanged.
    const Row rows[] = {
        {"taken whole", server(), u"secret99", false},
        {"no token for a wrong password", server(), u"wrong-pass", true},
        {"no service", {"127.0.0.1", 1, 1000}, u"secret99", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CuCommunityForms forms(row.server);
        // Reset for each row, so a 200 from an earlier row cannot pass for this one's.
        int status = -1;
        ASSERT_TRUE(many.saveAndUpload(store, users, 1, forms, CzString(row.password), &status));
        EXPECT_EQ(many.uploadFailed(), row.failed);
        if (!row.failed)
            EXPECT_EQ(status, 200);
    }
    // Checked after the failing rows, so it also shows that they left the stored list as it was.
    EXPECT_EQ(m_check->friendList(alice).value_or(""), NzFoundation::utf16ToUtf8(expected));
}

TEST(CommunityFormsTest, OnlyThisMachineCountsAsLoopback)
{
    struct Row {
        const char* host;
        bool loopback;
    };
    const Row rows[] = {{"127.0.0.1", true}, {"127.0.0.2", true},     {"127.255.0.9", true}, {"localhost", true},
                        {"10.0.0.1", false}, {"192.168.1.5", false}, {"128.0.0.1", false}, {"8.8.8.8", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(platform::net::isLoopbackHost(row.host), row.loopback);
    }
}

TEST_F(CommunityServiceTest, AServiceBoundWithTlsTakesTheTokenFormOnlyThroughVerifiedTls)
{
    const std::string ca = m_dir.file("ca.pem"), cert = m_dir.file("cert.pem"), key = m_dir.file("key.pem");
    const std::string otherCa = m_dir.file("other-ca.pem");
    std::string error;
    ASSERT_TRUE(platform::net::writeTestCertificates(ca, cert, key, "127.0.0.1", error)) << error;
    // Only the CA file of this second set is used. It is valid but did not sign the server's
    // certificate, so a client trusting it alone must refuse the connection.
    ASSERT_TRUE(platform::net::writeTestCertificates(otherCa, m_dir.file("c2.pem"), m_dir.file("k2.pem"), "127.0.0.1",
                                                     error))
        << error;
    platform::http::HttpServerOptions options;
    options.tlsCertFile = cert;
    options.tlsKeyFile = key;
    // Shares m_web with the fixture's plain server, so the accounts and answers are the same and
    // only the transport differs.
    platform::http::HttpServer tlsServer([this](const platform::http::Request& r) { return m_web->handle(r); }, options);
    ASSERT_TRUE(tlsServer.valid(&error)) << error;
    ASSERT_TRUE(tlsServer.listen("127.0.0.1", 0));
    tlsServer.start();

    struct Row {
        const char* name;
        CuCommunityServer server;
        bool token;
    };
    // The first row leaves out the CA file and the TLS flag, so it speaks plain HTTP to a port
    // that expects TLS.
    const Row rows[] = {
        {"plain HTTP gets nothing", {"127.0.0.1", tlsServer.port(), 3000}, false},
        {"TLS with the server's CA", {"127.0.0.1", tlsServer.port(), 3000, ca, true}, true},
        {"TLS with another CA", {"127.0.0.1", tlsServer.port(), 3000, otherCa, true}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CuCommunityForms forms(row.server);
        // Name and password are right in every row, so an empty token can only come from the
        // connection.
        EXPECT_EQ(forms.pageToken(CzString(u"alice"), CzString(u"secret99")).empty(), !row.token);
    }
    tlsServer.stop();
}

TEST_F(CommunityServiceTest, ShortMessagesAreCountedThroughAPageSession)
{
    const uint32_t alice = m_check->findByName("alice")->id, bob = m_check->findByName("bob_1")->id;
    // The second id is the recipient: alice is the one whose count goes up.
    ASSERT_TRUE(m_check->addMessage(bob, alice, "hi"));
    CuUiQueue ui;
    // Lives outside the counter's block because the callback holds a reference to it and the test
    // reads it after the counter is gone.
    std::vector<uint32_t> counts;
    {
        CuShortMsgCounter counter(ui, server());
        counter.start(CzString(u"alice"), CzString(u"secret99"), 50, [&](uint32_t n) { counts.push_back(n); });
        // Callbacks run only when the queue is pumped, so waiting has to pump it. After ten
        // seconds it gives up and returns the condition's last value, letting the assertion fail
        // instead of hanging.
        auto until = [&](auto done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < end) {
                ui.runPending();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return done();
        };
        ASSERT_TRUE(until([&] { return !counts.empty(); }));
        EXPECT_EQ(counts.front(), 1u);
        ASSERT_TRUE(m_check->addMessage(bob, alice, "again"));
        // back() is valid because the earlier wait saw a first entry. It looks at the latest
        // count, as further 1s may have arrived before the 2.
        ASSERT_TRUE(until([&] { return counts.back() == 2u; }));
    }
    // Gone with the counter: nothing it posted runs any more.
    const size_t seen = counts.size();
    // Pumps once more after the counter's destruction; a callback still queued would run here and
    // make counts grow.
    ui.runPending();
    EXPECT_EQ(counts.size(), seen);
}

TEST(ShortMessageAnswerTest, TakesOnlyACountAndASession)
{
    // When ok is false, count and session are placeholders and are not compared.
    struct Row {
        const char* name;
        std::string body;
        bool ok;
        uint32_t count;
        std::string session;
    } rows[] = {
        {"count and session", "3\nabcDEF123\n", true, 3, "abcDEF123"},
        {"no session line end", "12\nxyz", true, 12, "xyz"},
        {"no session", "0\n", true, 0, ""},
        {"no line", "3", false, 0, ""},
        {"not a number", "x3\nab\n", false, 0, ""},
        {"too long a number", "12345678901\nab\n", false, 0, ""},
        {"odd session", "1\nab cd\n", false, 0, ""},
        {"a page instead", "<html>\n", false, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text up to the first line end is the count and what follows is the session, whose
        // own line end is optional: "12\nxyz" gives 12 and "xyz". Without a first line end there
        // is no answer, so "3" alone is refused, while "0\n" is a valid count with an empty
        // session. The eleven digits of 12345678901 exceed what a uint32_t holds.
        auto answer = CuShortMsgCounter::parseAnswer(row.body);
        // Asserted, not expected, so a row that disagrees stops the test here.
        ASSERT_EQ(answer.has_value(), row.ok);
        if (answer) {
            EXPECT_EQ(answer->count, row.count);
            EXPECT_EQ(answer->session, row.session);
        }
    }
}

}
