/*
 * Builds the chat commands and sends each in a message of its own through sendMessage. enterRoom
 * and enterTable store their ids before sending, and say copies whatever ids are stored into its
 * line, so a test enters first or sets the public fields itself. The exits leave the stored ids
 * alone: a line said after exitRoom still names that room.
 */
#include "ChatTestClient.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <chrono>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzCommandPtr;

ChatTestClient::ChatTestClient(uint16_t port, uint32_t userId, CzString name)
    : FrameTestClient(port), m_userId(userId), m_name(std::move(name))
{
}

int ChatTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return sendMessage(message);
}

void ChatTestClient::enterRoom(uint32_t id)
{
    roomId = id;
    CmChatEnterRoom enter;
    enter.m_value = id;
    send(enter);
}

void ChatTestClient::exitRoom(uint32_t id)
{
    CmChatExitRoom exit;
    exit.m_value = id;
    send(exit);
}

void ChatTestClient::enterTable(uint32_t room, uint32_t table)
{
    roomId = room;
    tableId = table;
    CmChatEnterTable enter;
    enter.m_first = room;
    enter.m_second = table;
    send(enter);
}

void ChatTestClient::exitTable(uint32_t room, uint32_t table)
{
    CmChatExitTable exit;
    exit.m_first = room;
    exit.m_second = table;
    send(exit);
}

void ChatTestClient::say(const CzString& text)
{
    CmChat line;
    line.m_words[0] = m_userId;
    line.m_words[1] = roomId;
    line.m_words[2] = tableId;
    line.m_name = m_name;
    line.m_text = text;
    send(line);
}

bool ChatTestClient::waitForLine(const CzString& text)
{
    // Reading consumes: other commands and lines with other text are dropped on the way, so wait
    // for lines in the order they arrive.
    while (CzCommandPtr command = next()) {
        auto* line = dynamic_cast<CmChat*>(command.get());
        if (line && line->m_text == text)
            return true;
    }
    return false;
}

