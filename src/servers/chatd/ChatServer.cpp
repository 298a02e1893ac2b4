/*
 * Relays chat lines among the connections that entered the same room or table. Each command passes
 * onCommand, which first ties the connection to a user and then picks a handler. Membership is
 * kept twice: the Member says which room and table a connection is in, and m_groups lists the
 * connections under each key. join() and leave() change only m_groups, so their callers must bring
 * the Member into line. m_members owns each Member, and conn.context points to it from the first
 * accepted frame until onClosed.
 */
#include "servers/chatd/ChatServer.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/TextUtils.h"

#include <algorithm>
#include <ctime>

namespace chatd {

// m_frames takes its options from m_config, since config has been moved from by then; m_config
// must therefore be declared before m_frames.
ChatServer::ChatServer(ChatConfig config, std::optional<servers::TicketKey> key)
    : m_config(std::move(config)), m_key(std::move(key)),
      m_frames(*this, servers::FrameServerOptions{"chatd", m_config.maxFramesPerSecond, m_config.quiet, m_config.limits})
{
}

ChatServer::~ChatServer() = default;

void ChatServer::onCommand(Connection& conn, NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    // The handlers below look up the connection's Member, which exists only once this has
    // succeeded.
    if (!bindIdentity(conn, headerUserId))
        return;
    if (auto* line = dynamic_cast<CmChat*>(&command))
        handleLine(conn, *line);
    else if (auto* room = dynamic_cast<CmChatEnterRoom*>(&command))
        handleEnter(conn, false, GroupKey{room->m_value, 0}, room->m_ticket);
    else if (auto* room = dynamic_cast<CmChatExitRoom*>(&command))
        handleExit(conn, false, GroupKey{room->m_value, 0});
    else if (auto* table = dynamic_cast<CmChatEnterTable*>(&command))
        handleEnter(conn, true, GroupKey{table->m_first, table->m_second}, table->m_ticket);
    else if (auto* table = dynamic_cast<CmChatExitTable*>(&command))
        handleExit(conn, true, GroupKey{table->m_first, table->m_second});
    else
        refuse(conn, "not a chat command; ignored");
}

void ChatServer::onClosed(Connection& conn)
{
    if (!conn.context)
        return;
    // Both groups are left before the Member goes: they hold bare Connection pointers, and a later
    // line would be sent through one that has closed.
    Member& member = memberOf(conn);
    if (member.hasRoom)
        leave(conn, member.room);
    if (member.hasTable)
        leave(conn, member.table);
    conn.context = nullptr;
    m_members.erase(conn.id);
}

bool ChatServer::bindIdentity(Connection& conn, uint32_t headerUserId)
{
    if (conn.context) {
        // The pane sends its own id in every frame; another id is somebody
        // trying to speak as someone else, and changes nothing.
        if (headerUserId != conn.userId)
            refuse(conn, "frame header names another user; the connection keeps its user");
        // The refusal above may be the one that closes the connection; if not, the command is
        // still carried out, under the user bound first.
        return !conn.closing;
    }
    if (headerUserId == 0) {
        // Logged directly, because refuse() counts in a Member and there is none yet.
        m_frames.logRefusal(&conn, "first frame names no user");
        m_frames.close(conn, "no user");
        return false;
    }
    conn.userId = headerUserId;
    auto member = std::make_unique<Member>();
    member->budget = servers::LineBudget(m_config.lineBurst, m_config.linesPerSecond, m_frames.nowMs());
    conn.context = member.get();
    // Moving the unique_ptr leaves the Member where it is on the heap, so conn.context stays
    // valid.
    m_members[conn.id] = std::move(member);
    return true;
}

// Without a key everyone is let in and the name is left for the first line to set. With one, the
// ticket must verify at the current time, belong to this user and name a chair at the place being
// entered; only then is the name taken from it.
bool ChatServer::admitted(Connection& conn, bool table, GroupKey key, const NzFoundation::CzString& ticket)
{
    if (!m_key)
        return true;
    auto claim = m_key->verify(ticket.utf8(), static_cast<uint64_t>(std::time(nullptr)));
    if (!claim || claim->userId != conn.userId)
        return false;
    if (table) {
        auto place = m_chairs.placeOf(claim->chairId);
        if (!place || place->table != key.tableId)
            return false;
    } else if (claim->chairId / 10000 != key.roomId) {
        // Whole division drops the seat: chair 70012 admits to room 7 and to no other room.
        return false;
    }
    // The name the lobby signed is the one the others see.
    Member& member = memberOf(conn);
    if (claim->nickname.empty())
        NzFoundation::formatString(member.name, "玩家%u", conn.userId);
    else
        member.name = NzFoundation::CzString(claim->nickname.c_str());
    cutName(member.name);
    member.named = true;
    return true;
}

void ChatServer::cutName(NzFoundation::CzString& name) const
{
    std::u16string& text = name.text();
    if (text.size() <= m_config.maxNameLength)
        return;
    // Cut, but never between the two halves of a surrogate pair.
    size_t keep = m_config.maxNameLength;
    // With a limit of 32, a high surrogate at index 31 would lose its partner at index 32, so 31
    // units are kept.
    if (keep > 0 && text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF)
        --keep;
    text.resize(keep);
}

void ChatServer::handleEnter(Connection& conn, bool table, GroupKey key, const NzFoundation::CzString& ticket)
{
    // Table 0 marks a room's key: room 7 is {7, 0} and its table 3 is {7, 3}. A table numbered 0
    // would share the room's group.
    if (table ? key.tableId == 0 : key.roomId == 0) {
        refuse(conn, table ? "enter table 0" : "enter room 0");
        return;
    }
    if (!admitted(conn, table, key, ticket)) {
        refuseLine(conn, kErrorNoTicket, "enter without a valid ticket");
        return;
    }
    m_frames.settle(conn);
    Member& member = memberOf(conn);
    bool& has = table ? member.hasTable : member.hasRoom;
    GroupKey& current = table ? member.table : member.room;
    // Joining again would list the connection twice and send it each line twice. The ticket has
    // been checked by now, so a name it carries is already taken over.
    if (has && current == key)
        return;
    // A connection is in at most one room and one table: entering another
    // leaves the one before.
    if (has)
        leave(conn, current);
    join(conn, key);
    has = true;
    current = key;
}

void ChatServer::handleExit(Connection& conn, bool table, GroupKey key)
{
    Member& member = memberOf(conn);
    bool& has = table ? member.hasTable : member.hasRoom;
    GroupKey& current = table ? member.table : member.room;
    // An exit must name the place actually entered; one that arrives late, for a place already
    // left, changes nothing but the refusal count.
    if (!has || current != key) {
        refuse(conn, table ? "exit of a table not entered" : "exit of a room not entered");
        return;
    }
    leave(conn, current);
    has = false;
    current = GroupKey{};
}

void ChatServer::handleLine(Connection& conn, CmChat& line)
{
    Member& member = memberOf(conn);
    if (!member.hasRoom && !member.hasTable) {
        refuseLine(conn, kErrorNotEntered, "chat line before entering a room or table");
        return;
    }
    if (line.m_text.empty()) {
        refuse(conn, "empty chat line; ignored");
        return;
    }
    if (line.m_text.length() > m_config.maxTextLength) {
        refuseLine(conn, kErrorTooLong, "chat line too long");
        return;
    }
    // Asked after the other checks, so a line refused for its place or length, or an empty one,
    // does not draw on the allowance.
    if (!member.budget.take(m_frames.nowMs())) {
        refuseLine(conn, kErrorTooFast, "chat lines too fast");
        return;
    }
    if (!member.named) {
        // No ticket proves a name without the key: the first line's stays.
        member.name = line.m_name;
        cutName(member.name);
        member.named = true;
    }

    // A connection in both a room and a table speaks at the table when the
    // line names that table, else in the room.
    bool atTable = member.hasTable && (!member.hasRoom || line.m_words[2] == member.table.tableId);
    GroupKey key = atTable ? member.table : member.room;
    // The sender's id, place and name are overwritten with what the server holds, so a client
    // cannot speak as another user or into a group it has not entered. The choice of table above
    // reads the client's own m_words[2] and has to come first.
    line.m_words[0] = conn.userId;
    line.m_words[1] = key.roomId;
    line.m_words[2] = key.tableId;
    line.m_name = member.name;
    line.requestId = 0;
    line.sourceId = 0;

    // The sender is in this list too and gets its own line back.
    auto it = m_groups.find(key);
    if (it == m_groups.end())
        return;
    // send() may close a slow reader; that only marks it, the list stays intact.
    for (Connection* to : it->second)
        m_frames.send(*to, line);
}

// Counts over the connection's whole life, and accepted commands do not lower the count; the first
// refusal beyond kMaxRefusals closes it. Needs a bound Member.
void ChatServer::refuse(Connection& conn, const char* why)
{
    m_frames.logRefusal(&conn, why);
    if (++memberOf(conn).refusals > kMaxRefusals)
        m_frames.close(conn, "too many refusals");
}

// For refusals the client is told about: the text logged is also sent back, with a code. Plain
// refuse() only logs and counts.
void ChatServer::refuseLine(Connection& conn, uint32_t code, const char* why)
{
    refuse(conn, why);
    CmChatError error;
    error.m_code = code;
    error.m_text = NzFoundation::CzString(why);
    m_frames.send(conn, error);
}

// Does not look for duplicates; handleEnter makes sure the connection is not in the group already.
// The first to join creates the group.
void ChatServer::join(Connection& conn, GroupKey key)
{
    m_groups[key].push_back(&conn);
}

void ChatServer::leave(Connection& conn, GroupKey key)
{
    auto it = m_groups.find(key);
    if (it == m_groups.end())
        return;
    std::vector<Connection*>& members = it->second;
    members.erase(std::remove(members.begin(), members.end(), &conn), members.end());
    // An emptied group is dropped, so m_groups does not grow with every key ever entered.
    if (members.empty())
        m_groups.erase(it);
}

}
