#include "ChatTestClient.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzSocket.h"
#include "platform/os/Net.h"

#include <chrono>
#include <thread>

using NzFoundation::CzString;
using NzMessaging::CzCommandPtr;

ChatTestClient::ChatTestClient(uint16_t port, uint32_t userId, CzString name)
    : m_port(port), m_userId(userId), m_name(std::move(name))
{
}

ChatTestClient::~ChatTestClient()
{
    disconnect();
}

bool ChatTestClient::connect()
{
    m_closed = false;
    return m_channel.connect(platform::net::loopbackAddress(), m_port) == 0;
}

void ChatTestClient::disconnect()
{
    m_channel.close();
    m_closed = true;
}

int ChatTestClient::send(NzMessaging::CzCommand& command, uint32_t headerUserId)
{
    NzMessaging::CzMessage message;
    message.userId = headerUserId;
    message.setCommand(command);
    return sendMessage(message);
}

int ChatTestClient::sendMessage(NzMessaging::CzMessage& message)
{
    return m_channel.send(message, 1000);
}

int ChatTestClient::sendRaw(const std::vector<uint8_t>& bytes)
{
    NzMessaging::CzSocket socket(m_channel.fd());
    size_t sent = 0;
    int r = socket.send(bytes.data(), bytes.size(), sent, 1000);
    socket.detach();
    return r;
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

bool ChatTestClient::pump(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_closed) {
        NzMessaging::CzMessage message;
        int r = m_channel.receive(message);
        if (r == NzMessaging::kChannelOk) {
            while (CzCommandPtr command = message.takeCommand())
                m_received.push_back(std::move(command));
            return true;
        }
        if (r == NzMessaging::kChannelClosed || r == NzMessaging::kChannelError) {
            m_closed = true;
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

CzCommandPtr ChatTestClient::next(int timeoutMs)
{
    while (m_received.empty())
        if (!pump(timeoutMs))
            return nullptr;
    CzCommandPtr command = std::move(m_received.front());
    m_received.pop_front();
    return command;
}

bool ChatTestClient::waitForLine(const CzString& text)
{
    while (CzCommandPtr command = next()) {
        auto* line = dynamic_cast<CmChat*>(command.get());
        if (line && line->m_text == text)
            return true;
    }
    return false;
}

bool ChatTestClient::waitClosed(int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_closed && std::chrono::steady_clock::now() < deadline) {
        m_received.clear();
        pump(50);
    }
    return m_closed;
}
