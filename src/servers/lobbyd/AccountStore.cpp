/*
 * Keeps accounts, hand results, messages, friend lists, match stages and login addresses in one
 * SQLite database. open prepares the file, the connection settings and the tables, and the other
 * methods work on that one connection. Work that must succeed or fail as a whole runs between
 * BEGIN IMMEDIATE, which takes the write lock at the start, and COMMIT, with a ROLLBACK on
 * failure. The connection is opened without SQLite's own mutex, so two threads must not use a
 * store at the same time.
 */
#include "servers/lobbyd/AccountStore.h"

#include "servers/lobbyd/AccountRules.h"
#include "servers/lobbyd/SqlStatement.h"

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lobbyd {

namespace {

// Run at every open, and creates only what is missing. It does not alter a table that exists, so a
// column added here must also be added in migrate for older files. NOCASE makes the unique names
// ignore ASCII case: Fish and fish cannot both exist.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  nickname TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  wealth INTEGER NOT NULL,
  coupons INTEGER NOT NULL DEFAULT 0,
  experience INTEGER NOT NULL DEFAULT 0,
  model_id INTEGER NOT NULL DEFAULT 1,
  clothes_id INTEGER NOT NULL DEFAULT 1,
  sex INTEGER NOT NULL DEFAULT 77,
  wins INTEGER NOT NULL DEFAULT 0,
  losses INTEGER NOT NULL DEFAULT 0,
  draws INTEGER NOT NULL DEFAULT 0,
  robot INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS hand_reports(source TEXT PRIMARY KEY, last_sequence INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS short_messages(
  id INTEGER PRIMARY KEY, from_id INTEGER NOT NULL, to_id INTEGER NOT NULL,
  text TEXT NOT NULL, sent INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS short_messages_to ON short_messages(to_id, id);
CREATE TABLE IF NOT EXISTS short_messages_read(user_id INTEGER PRIMARY KEY, last_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS friend_lists(
  user_id INTEGER PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT NULL, updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS match_stages(user_id INTEGER PRIMARY KEY, stage INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS login_addresses(
  user_id INTEGER NOT NULL, address TEXT NOT NULL, last_login INTEGER NOT NULL,
  first_login INTEGER NOT NULL, login_days INTEGER NOT NULL, PRIMARY KEY(user_id, address));
CREATE INDEX IF NOT EXISTS login_addresses_address ON login_addresses(address);
)sql";

// readAccount reads these columns by position, so a change of their order or number must be made
// in both. The text ends in a space because findBy appends the WHERE clause.
const char* kAccountColumns =
    "SELECT id, name, nickname, password_hash, wealth, coupons, experience, model_id, clothes_id, sex, wins, "
    "losses, draws, robot FROM accounts ";

Account readAccount(const SqlStatement& s)
{
    Account a;
    a.id = static_cast<uint32_t>(s.integer(0));
    a.name = s.text(1);
    a.nickname = s.text(2);
    a.passwordHash = s.text(3);
    a.wealth = s.integer(4);
    a.coupons = s.integer(5);
    a.experience = static_cast<uint32_t>(s.integer(6));
    a.modelId = static_cast<uint32_t>(s.integer(7));
    a.clothesId = static_cast<uint32_t>(s.integer(8));
    a.sex = static_cast<uint8_t>(s.integer(9));
    a.wins = static_cast<uint32_t>(s.integer(10));
    a.losses = static_cast<uint32_t>(s.integer(11));
    a.draws = static_cast<uint32_t>(s.integer(12));
    a.robot = s.integer(13) != 0;
    return a;
}

int64_t now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

}

namespace {

// Password hashes and messages are the owner's alone: the file is made 0600
// before SQLite first opens it (its journal files take the file's mode), and
// a file left readable by others is closed to them.
bool ownerOnlyFile(const std::string& path, std::string& error)
{
    // The file is never opened here once it exists: closing any descriptor of
    // a file drops every lock this process holds on it, and a connection this
    // process already has to the database keeps its locks through its own.
    // Without them another process would take the database for unused and
    // remove the write-ahead log under it.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link is seen as itself and fails the plain-file
    // test below.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = "cannot open " + path;
            return false;
        }
        // O_EXCL makes the call fail with EEXIST when the file has appeared since the first lstat.
        // The second lstat then fills st, and the checks below treat the file like one that was
        // there before.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd); // a new file: nobody has the database open yet
            return true;
        }
        if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0) {
            error = "cannot open " + path;
            return false;
        }
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open " + path + ": not a plain file";
        return false;
    }
    // Takes away the bits of group and others and keeps the owner's: 0644 & 0700 is 0600.
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), st.st_mode & 0700) != 0) {
        error = "cannot make " + path + " readable by its owner alone";
        return false;
    }
    return true;
}

}

std::unique_ptr<AccountStore> AccountStore::open(const std::string& path, std::string& error)
{
    if (!ownerOnlyFile(path, error))
        return nullptr;
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It carries the message
        // and must still be closed; a null one means there was no memory for it, and closing null
        // does nothing.
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // From here on the store owns db, and its destructor closes it on the early return below. The
    // error text is therefore copied before that return.
    std::unique_ptr<AccountStore> store(new AccountStore(db));
    sqlite3_busy_timeout(db, 5000);
    // WAL: readers do not block the writer; a committed transaction survives a
    // killed process (synchronous NORMAL may lose only the last commits on a
    // power loss, never on a crash of the server).
    if (!store->exec("PRAGMA journal_mode=WAL;") || !store->exec("PRAGMA synchronous=NORMAL;")
        || !store->exec("PRAGMA foreign_keys=ON;") || !store->exec(kSchema) || !store->migrate()) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return store;
}

// Adds the two standing columns to a login_addresses table made without them. A new database has
// them from kSchema, and the transaction then commits without a change.
bool AccountStore::migrate()
{
    // In one write transaction, so that two openers of an old file cannot
    // both find a column missing and add it.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    bool hasStanding = false, ok = true;
    {
        // The block destroys this query before the table is altered. When no row comes, done()
        // must confirm the query before the column counts as missing.
        SqlStatement s(m_db, "SELECT 1 FROM pragma_table_info('login_addresses') WHERE name = 'first_login'");
        hasStanding = s.step();
        ok = hasStanding || s.done();
    }
    if (ok && !hasStanding) {
        // Logins remembered before standing was kept: their last is the first known.
        ok = exec("ALTER TABLE login_addresses ADD COLUMN first_login INTEGER NOT NULL DEFAULT 0;"
                  "ALTER TABLE login_addresses ADD COLUMN login_days INTEGER NOT NULL DEFAULT 1;"
                  "UPDATE login_addresses SET first_login = last_login;");
    }
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

AccountStore::~AccountStore()
{
    sqlite3_close(m_db);
}

bool AccountStore::exec(const char* sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Tells what create would answer, without writing. Created means only that name and password are
// acceptable and the name is free at this moment. A bad name is reported ahead of a bad password,
// and invalidReason, which may be null, is written only for Invalid.
AccountStore::CreateResult AccountStore::check(const std::string& name, const std::string& password,
                                               std::string* invalidReason, bool allowReserved)
{
    std::string reason = AccountRules::checkName(name, allowReserved);
    if (reason.empty())
        reason = AccountRules::checkPassword(password);
    if (!reason.empty()) {
        if (invalidReason)
            *invalidReason = reason;
        return CreateResult::Invalid;
    }
    return findByName(name) ? CreateResult::Duplicate : CreateResult::Created;
}

AccountStore::CreateResult AccountStore::create(const std::string& name, const std::string& password, HashCost cost,
                                                uint32_t* id, std::string* invalidReason, bool robot,
                                                bool allowReserved)
{
    // Comes before the hashing, so a refused or taken name does not cost a password hash.
    CreateResult checked = check(name, password, invalidReason, allowReserved);
    if (checked != CreateResult::Created)
        return checked;
    std::string hash = PasswordHash::make(password, cost);
    if (hash.empty())
        return CreateResult::Failed;
    return insertHashed(name, hash, id, robot);
}

// Takes the hash as given and repeats none of the name rules; callers go through check first, as
// create does. The new account's nickname starts equal to its name, both filled from ?1.
AccountStore::CreateResult AccountStore::insertHashed(const std::string& name, const std::string& passwordHash,
                                                      uint32_t* id, bool robot)
{
    SqlStatement insert(m_db, "INSERT INTO accounts(name, nickname, password_hash, wealth, robot, created) "
                              "VALUES(?1, ?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, name).bind(2, passwordHash).bind(3, kStartWealth).bind(4, robot ? 1 : 0).bind(5, now());
    if (!insert.run())
        // Another writer took the name between the look-up and the insert.
        return sqlite3_extended_errcode(m_db) == SQLITE_CONSTRAINT_UNIQUE ? CreateResult::Duplicate
                                                                          : CreateResult::Failed;
    // The id column is an INTEGER PRIMARY KEY, which SQLite makes the same as the rowid, so the
    // last rowid is the account's id.
    if (id)
        *id = static_cast<uint32_t>(sqlite3_last_insert_rowid(m_db));
    return CreateResult::Created;
}

// The where text becomes part of the SQL, so callers pass a fixed clause and give the value
// separately. A non-null text is bound as ?1, otherwise the number is.
std::optional<Account> AccountStore::findBy(const char* where, const std::string* text, int64_t number)
{
    SqlStatement s(m_db, (std::string(kAccountColumns) + where).c_str());
    if (text)
        s.bind(1, *text);
    else
        s.bind(1, number);
    if (!s.step())
        return std::nullopt;
    return readAccount(s);
}

// The column's NOCASE collation applies to this comparison, so the look-up ignores ASCII case just
// as the unique rule does.
std::optional<Account> AccountStore::findByName(const std::string& name)
{
    return findBy("WHERE name = ?1", &name, 0);
}

std::optional<Account> AccountStore::findById(uint32_t id)
{
    return findBy("WHERE id = ?1", nullptr, id);
}

size_t AccountStore::accountCount()
{
    SqlStatement s(m_db, "SELECT COUNT(*) FROM accounts");
    return s.step() ? static_cast<size_t>(s.integer(0)) : 0;
}

// Books a report at most once per source. Sequences must rise and start above 0, because an
// unknown source reads as 0. After report 7, a repeat of 7 or a late 5 changes nothing and sets
// alreadyApplied, while 8 is booked. A repeat and a failure both return false; alreadyApplied
// tells them apart.
bool AccountStore::applyHand(const std::string& source, uint64_t sequence, const std::vector<ScoreChange>& changes,
                             bool* alreadyApplied)
{
    if (alreadyApplied)
        *alreadyApplied = false;
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // Read inside the write transaction, so no other connection can book the same report between
    // this test and the updates.
    if (lastReport(source) >= sequence) {
        exec("ROLLBACK");
        if (alreadyApplied)
            *alreadyApplied = true;
        return false;
    }
    bool ok = true;
    for (const ScoreChange& c : changes) {
        // A comparison is 1 or 0 in SQLite, so a delta of -30 adds 0 to wins, 1 to losses and 0 to
        // draws.
        SqlStatement update(m_db, "UPDATE accounts SET wealth = wealth + ?1, experience = experience + ?2, "
                                  "wins = wins + (?1 > 0), losses = losses + (?1 < 0), draws = draws + (?1 = 0) "
                                  "WHERE id = ?3");
        // After the first failure the remaining updates are skipped, and the rollback below takes
        // back those already made.
        ok = ok && update.bind(1, c.delta).bind(2, c.experience).bind(3, c.userId).run();
    }
    // Stored in the same transaction as the scores, so a crash cannot keep one without the other
    // and a resent report is judged correctly.
    SqlStatement mark(m_db, "INSERT INTO hand_reports(source, last_sequence) VALUES(?1, ?2) "
                            "ON CONFLICT(source) DO UPDATE SET last_sequence = excluded.last_sequence");
    ok = ok && mark.bind(1, source).bind(2, static_cast<int64_t>(sequence)).run();
    // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection would
    // then fail; hence the rollback in that case too.
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

uint64_t AccountStore::lastReport(const std::string& source)
{
    SqlStatement s(m_db, "SELECT last_sequence FROM hand_reports WHERE source = ?1");
    s.bind(1, source);
    return s.step() ? static_cast<uint64_t>(s.integer(0)) : 0;
}

bool AccountStore::addMessage(uint32_t fromId, uint32_t toId, const std::string& text)
{
    SqlStatement s(m_db, "INSERT INTO short_messages(from_id, to_id, text, sent) VALUES(?1, ?2, ?3, ?4)");
    return s.bind(1, fromId).bind(2, toId).bind(3, text).bind(4, now()).run();
}

// Newest first, at most limit of them. The LEFT JOIN keeps a message whose sender has no account
// row and gives it an empty nickname.
std::vector<ShortMessage> AccountStore::messagesFor(uint32_t toId, size_t limit)
{
    SqlStatement s(m_db, "SELECT m.id, m.from_id, COALESCE(a.nickname, ''), m.text, m.sent FROM short_messages m "
                         "LEFT JOIN accounts a ON a.id = m.from_id WHERE m.to_id = ?1 ORDER BY m.id DESC LIMIT ?2");
    s.bind(1, toId).bind(2, static_cast<int64_t>(limit));
    std::vector<ShortMessage> out;
    while (s.step())
        out.push_back({static_cast<uint32_t>(s.integer(0)), static_cast<uint32_t>(s.integer(1)), s.text(2), s.text(3),
                       s.integer(4)});
    return out;
}

size_t AccountStore::messageCount(uint32_t toId)
{
    SqlStatement s(m_db, "SELECT COUNT(*) FROM short_messages WHERE to_id = ?1");
    s.bind(1, toId);
    return s.step() ? static_cast<size_t>(s.integer(0)) : 0;
}

// Counts the ids above the user's read mark. Without a mark the limit is 0, so all the user's
// messages count as unread.
size_t AccountStore::unreadMessageCount(uint32_t toId)
{
    SqlStatement s(m_db, "SELECT COUNT(*) FROM short_messages WHERE to_id = ?1 AND id > COALESCE("
                         "(SELECT last_id FROM short_messages_read WHERE user_id = ?1), 0)");
    s.bind(1, toId);
    return s.step() ? static_cast<size_t>(s.integer(0)) : 0;
}

// MAX keeps the mark from moving back: after 12, a late call with 9 leaves it at 12.
bool AccountStore::markMessagesRead(uint32_t toId, uint32_t upToId)
{
    SqlStatement s(m_db, "INSERT INTO short_messages_read(user_id, last_id) VALUES(?1, ?2) "
                         "ON CONFLICT(user_id) DO UPDATE SET last_id = MAX(last_id, excluded.last_id)");
    return s.bind(1, toId).bind(2, upToId).run();
}

bool AccountStore::saveFriendList(uint32_t userId, const std::string& title, const std::string& content)
{
    SqlStatement s(m_db, "INSERT INTO friend_lists(user_id, title, content, updated) VALUES(?1, ?2, ?3, ?4) "
                         "ON CONFLICT(user_id) DO UPDATE SET title = excluded.title, content = excluded.content, "
                         "updated = excluded.updated");
    return s.bind(1, userId).bind(2, title).bind(3, content).bind(4, now()).run();
}

// No value means that no list was saved, which differs from a saved list with empty content.
std::optional<std::string> AccountStore::friendList(uint32_t userId)
{
    SqlStatement s(m_db, "SELECT content FROM friend_lists WHERE user_id = ?1");
    s.bind(1, userId);
    if (!s.step())
        return std::nullopt;
    return s.text(0);
}

// 0 is the answer both for a user without a row and for a stored stage of 0.
uint32_t AccountStore::matchStage(uint32_t userId)
{
    SqlStatement s(m_db, "SELECT stage FROM match_stages WHERE user_id = ?1");
    s.bind(1, userId);
    return s.step() ? static_cast<uint32_t>(s.integer(0)) : 0;
}

bool AccountStore::setMatchStage(uint32_t userId, uint32_t stage)
{
    SqlStatement s(m_db, "INSERT INTO match_stages(user_id, stage) VALUES(?1, ?2) "
                         "ON CONFLICT(user_id) DO UPDATE SET stage = excluded.stage");
    return s.bind(1, userId).bind(2, stage).run();
}

// An UPDATE that matches no row still succeeds in SQLite, so the count of changed rows is what
// reveals an unknown id.
bool AccountStore::setPasswordHash(uint32_t id, const std::string& passwordHash)
{
    SqlStatement s(m_db, "UPDATE accounts SET password_hash = ?1 WHERE id = ?2");
    return s.bind(1, passwordHash).bind(2, id).run() && sqlite3_changes(m_db) == 1;
}

// Books one login from an address, at the given time or now. The first login is kept, and the day
// count rises only when the login falls on a later day than the last one: two logins on day 100
// and one on day 103 count as 2 days.
bool AccountStore::rememberLoginAddress(uint32_t id, const std::string& address, std::optional<int64_t> at)
{
    const int64_t when = at.value_or(now());
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    int64_t first = when, days = 1;
    bool ok = true;
    {
        SqlStatement before(m_db, "SELECT first_login, login_days, last_login FROM login_addresses "
                                  "WHERE user_id = ?1 AND address = ?2");
        before.bind(1, id).bind(2, address);
        if (before.step()) {
            first = before.integer(0);
            // Another day than the last login's counts once more.
            days = before.integer(1) + (when / kDay > before.integer(2) / kDay ? 1 : 0);
        } else {
            // Without an earlier row the starting values above stand, provided the query ended
            // properly.
            ok = before.done();
        }
    }
    // Replaced, not updated: the row's new rowid orders it among logins of the same second.
    SqlStatement add(m_db, "INSERT OR REPLACE INTO login_addresses(user_id, address, last_login, first_login, "
                           "login_days) VALUES(?1, ?2, ?3, ?4, ?5)");
    // Only the latest few: an account's list does not grow with every place it was used from.
    SqlStatement trim(m_db, "DELETE FROM login_addresses WHERE user_id = ?1 AND address NOT IN "
                            "(SELECT address FROM login_addresses WHERE user_id = ?1 "
                            "ORDER BY last_login DESC, rowid DESC LIMIT ?2)");
    // The trim runs after the insert, so the new row takes part in the ordering that decides which
    // addresses stay.
    ok = ok && add.bind(1, id).bind(2, address).bind(3, when).bind(4, first).bind(5, days).run()
        && trim.bind(1, id).bind(2, static_cast<int64_t>(kLoginAddressesKept)).run();
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        return false;
    }
    return true;
}

bool AccountStore::isLoginAddressOf(uint32_t id, const std::string& address)
{
    SqlStatement s(m_db, "SELECT 1 FROM login_addresses WHERE user_id = ?1 AND address = ?2");
    s.bind(1, id).bind(2, address);
    return s.step();
}

// The smaller of the days with a login and the whole days since the first one; no value for an
// address not on record. Five login days with the first login three and a half days ago give 3,
// and a first login within the last day gives 0.
std::optional<uint32_t> AccountStore::standingAt(uint32_t id, const std::string& address, std::optional<int64_t> at)
{
    SqlStatement s(m_db, "SELECT first_login, login_days FROM login_addresses WHERE user_id = ?1 AND address = ?2");
    s.bind(1, id).bind(2, address);
    if (!s.step())
        return std::nullopt;
    // A time before the first login would give a negative number of days, which is raised to 0.
    const int64_t wholeDays = std::max<int64_t>(0, (at.value_or(now()) - s.integer(0)) / kDay);
    return static_cast<uint32_t>(std::clamp<int64_t>(std::min(s.integer(1), wholeDays), 0, UINT32_MAX));
}

}
