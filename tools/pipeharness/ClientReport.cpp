/*
 * Splits a client's message frame into commands and turns each into one line of text.
 * takeClientCommands appends an entry per command to the caller's queue, and describeClientCommand
 * later formats an entry: class name, the fields of the classes known here, then the user id from
 * the frame's header. A command that cannot be read still yields an entry, which carries its class
 * id instead of a command object.
 */
#include "ClientReport.h"

#include "foundation/commands/CommonCommands.h"

#include <cstdio>

namespace pipeharness {

namespace {

// Text as a quoted token on one line: quotes, backslashes and control bytes escaped.
std::string quoted(const NzFoundation::CzString& text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned so that UTF-8 bytes from 0x80 up do not look like negative
    // control characters; they pass through unchanged. A newline comes out as the four characters
    // \x0A, so the text stays on one line.
    for (unsigned char c : text.utf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Gives the fields as " key=value" pairs, each with a leading space so that they can follow the
// class name directly. The class id is compared before each static_cast, and that match is all
// that makes the cast valid. Other classes give an empty string.
std::string fieldsOf(const NzMessaging::CzCommand& command)
{
    uint32_t id = command.getClassId();
    if (id == CmThrownMsg::runtimeClass().classId) {
        const auto& c = static_cast<const CmThrownMsg&>(command);
        std::string s = " code=" + std::to_string(c.m_msgId);
        // If either text is present both are printed, so an empty one shows as "" and the two
        // cannot be confused.
        if (!c.text1.empty() || !c.text2.empty())
            s += " text1=" + quoted(c.text1) + " text2=" + quoted(c.text2);
        return s;
    }
    if (id == CmJoinGameCmdOp::runtimeClass().classId) {
        const auto& c = static_cast<const CmJoinGameCmdOp&>(command);
        std::string s = " seats=";
        // The count is a field of the command, so the loop also stops at kMaxSeats to stay inside
        // the array. Two seats holding 11 and 12 give "seats=11,12"; none gives "seats=".
        for (uint32_t i = 0; i < c.m_seatCount && i < CmJoinGameCmdOp::kMaxSeats; ++i)
            s += (i ? "," : "") + std::to_string(c.m_seats[i]);
        return s + " user=" + std::to_string(c.m_userId) + " chair=" + std::to_string(c.m_chairId)
               + " room=" + std::to_string(c.m_chatRoomId);
    }
    if (id == CmJoinGameCmd::runtimeClass().classId) {
        const auto& c = static_cast<const CmJoinGameCmd&>(command);
        return " chair=" + std::to_string(c.m_nChairId) + " index=" + std::to_string(c.m_index);
    }
    if (id == CmNeedReconnect::runtimeClass().classId) {
        const auto& c = static_cast<const CmNeedReconnect&>(command);
        return " chair=" + std::to_string(c.value1) + " room=" + std::to_string(c.value2);
    }
    if (id == CmUserInfo::runtimeClass().classId) {
        const auto& c = static_cast<const CmUserInfo&>(command);
        return " user=" + std::to_string(c.userId) + " mask=" + std::to_string(c.infoMask);
    }
    return {};
}

}

// Reads from the frame's current position until its body is used up or a command cannot be read.
// New entries go behind those already in out, and an empty body adds none.
void takeClientCommands(NzMessaging::CzMessage& frame, std::deque<ClientCommand>& out)
{
    for (;;) {
        uint32_t left = frame.body.remaining();
        if (left == 0)
            return;
        // The id is copied before takeCommand, without moving the read position, so that it can
        // still be reported if reading fails. It is little-endian: 34 12 00 00 gives 0x1234. With
        // fewer than four bytes left it stays 0.
        uint32_t classId = 0;
        if (left >= 4) {
            const uint8_t* p = frame.body.data() + frame.body.readPos();
            classId = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        }
        ClientCommand entry;
        entry.headerUserId = frame.userId;
        entry.command = frame.takeCommand();
        // The failed command ends the frame: where a next one would begin is not known, so the
        // remaining bytes are not tried.
        if (!entry.command) {
            entry.unreadableClassId = classId;
            out.push_back(std::move(entry));
            return;
        }
        out.push_back(std::move(entry));
    }
}

// An unreadable entry reads, for example, "unreadable class=0x00001234 header=7". Its command
// pointer is null, so the test must come before any use of it.
std::string describeClientCommand(const ClientCommand& entry)
{
    std::string line;
    if (entry.command) {
        line = entry.command->getClassName();
        line += fieldsOf(*entry.command);
    } else {
        char id[16];
        std::snprintf(id, sizeof id, "0x%08X", entry.unreadableClassId);
        line = std::string("unreadable class=") + id;
    }
    return line + " header=" + std::to_string(entry.headerUserId);
}

}
