#pragma once
// A lobby server for tests: listens on a loopback port of its own, accepts
// connections one after another and answers each received command with what
// the test's script returns. It records the class names it received.

#include "atrium/commands/LobbyCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/Net.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobbytest {

class FakeLobbyServer {
public:
    // Gets a received command and its frame's user id; appends what to send back.
    using Script = std::function<void(NzMessaging::CzCommand&, uint32_t userId, std::vector<NzMessaging::CzMessage>& out)>;

    explicit FakeLobbyServer(Script script = {}, bool closeOnAccept = false)
        : m_script(std::move(script)), m_closeOnAccept(closeOnAccept)
    {
        namespace net = platform::net;
        m_listener = net::listenTcp(net::loopbackAddress(), 0);
        net::setNonBlocking(m_listener, true);
        m_port = net::localPort(m_listener);
        m_thread = std::thread([this] { run(); });
    }
    ~FakeLobbyServer()
    {
        m_stop = true;
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_client.close();
        platform::net::closeSocket(m_listener);
    }

    uint16_t port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }

    // Sends a push to the connected client; false without one.
    bool push(NzMessaging::CzMessage& message)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_client.isValid() && m_client.send(message, 2000) == 0;
    }
    // Closes the current connection.
    void dropClient()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_client.close();
    }
    std::vector<std::string> received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Waits until a command of that class arrived.
    bool waitFor(const std::string& className, int timeoutMs)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& name : received())
                if (name == className)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    void run()
    {
        while (!m_stop) {
            int fd = platform::net::acceptTcp(m_listener);
            if (fd >= 0) {
                ++m_accepted;
                if (m_closeOnAccept) {
                    platform::net::closeSocket(fd);
                } else {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_client.close();
                    m_client = NzMessaging::CzMsgChannel::adopt(fd);
                }
            }
            serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void serve()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_client.isValid())
            return;
        for (;;) {
            NzMessaging::CzMessage frame;
            int r = m_client.receive(frame);
            if (r == -5 || r == -1) {
                m_client.close();
                return;
            }
            if (r != 0)
                return;
            while (NzMessaging::CzCommandPtr command = frame.takeCommand()) {
                m_received.push_back(command->getClassName());
                std::vector<NzMessaging::CzMessage> out;
                if (m_script)
                    m_script(*command, frame.userId, out);
                for (auto& m : out)
                    m_client.send(m, 2000);
            }
        }
    }

    Script m_script;
    bool m_closeOnAccept;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    NzMessaging::CzMsgChannel m_client;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

// A frame holding one command as an answer to a request.
template <class T>
NzMessaging::CzMessage answer(T& command, uint32_t requestId)
{
    command.sourceId = requestId;
    NzMessaging::CzMessage m;
    m.setCommand(command);
    return m;
}

// The demo lobby of the tests: demo/secret logs in as user 300 "演示"; room
// 1001 is entered; chair 10010002 is given on 127.0.0.1:9001 with the ticket;
// any other move is refused with refusal.
inline void demoLobbyAnswer(NzMessaging::CzCommand& command, std::vector<NzMessaging::CzMessage>& out,
                            const std::u16string& ticket, uint32_t refusal)
{
    using NzFoundation::CzString;
    if (auto* login = dynamic_cast<CmLogin*>(&command)) {
        if (login->userName == CzString(u"demo") && login->password == CzString(u"secret")) {
            CmLoginOp ok;
            ok.userId = 300;
            ok.nickname = CzString(u"演示");
            out.push_back(answer(ok, login->requestId));
        } else {
            CmThrownMsg refused;
            refused.m_msgId = 2001;
            out.push_back(answer(refused, login->requestId));
        }
    } else if (auto* move = dynamic_cast<CmLocationChange*>(&command)) {
        if (move->locationId == 10010002) {
            CmSrvInfo seat;
            seat.m_srvAddress = 0x0100007F;
            seat.srvPort = 9001;
            seat.chairId = move->locationId;
            seat.m_ticket = CzString(ticket);
            out.push_back(answer(seat, move->requestId));
        } else if (move->locationId == 1001) {
            CmLocationChangeOp moved;
            moved.newLocationId = 1001;
            out.push_back(answer(moved, move->requestId));
        } else {
            CmThrownMsg refused;
            refused.m_msgId = refusal;
            out.push_back(answer(refused, move->requestId));
        }
    }
}

}
