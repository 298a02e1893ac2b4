#pragma once
// A card client's view and table dialog on a headless window and the null
// device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends, and drives the dialog timers with its own clock. Message boxes are
// answered by a handler that records their texts.

#include "cardgame/client/GameSound.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace cresttest {

constexpr uint32_t kOwn = 101, kNext = 102, kPrev = 103; // seats 0, 1, 2

// What the client sent: the class name and the command itself.
struct Sent {
    std::string name;
    std::shared_ptr<NzMessaging::CzCommand> command;
};

// View: the game's view class, whose table() is its table dialog.
template <class View>
class CrestCardTable : public testing::Test {
protected:
    void SetUp() override
    {
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerCardGameCommands();
        registerGameCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        listenFd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(listenFd, 0);
        port = platform::net::localPort(listenFd);
        ASSERT_TRUE(frame.createTopLevel("table", {0, 0, 1028, 744}, platform::window::StyleHeadless | platform::window::StyleHidden));
        view = std::make_unique<View>();
        view->setFrame(&frame);
        view->CreateMainDialog();
        ASSERT_NE(view->create(frame, {0, 0, 0, 0}), 0u);
        view->moveWindow({0, 0, 1022, 700});
        table().SetClock([this] { return now; });
        auto sounds = std::make_unique<RecordingSound>();
        played = &sounds->played;
        table().setSounds(std::move(sounds));
    }

    void TearDown() override
    {
        platform::controls::MessageBox::setHandler({});
        server.close();
        view->destroy();
        view.reset();
        frame.destroy();
        platform::net::closeSocket(listenFd);
    }

    // The game's own commands.
    virtual void registerGameCommands() = 0;
    auto& table() { return *view->table(); }

    // The lobby's two commands, then the server accepts the connection.
    void joinAsLobby(uint32_t seat = 0)
    {
        CmSrvInfo info;
        info.m_srvAddress = platform::net::loopbackAddress();
        info.srvPort = port;
        info.m_ticket = NzFoundation::CzString(u"ticket-101");
        table().OnCommand(kOwn, info);
        CmJoinGameCmd join;
        join.m_nChairId = 10001;
        join.m_index = seat;
        join.m_checkString = NzFoundation::CzString(u"ticket-101");
        table().OnCommand(kOwn, join);
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
    }

    void send(NzMessaging::CzCommand& command)
    {
        NzMessaging::CzMessage m;
        m.setCommand(command);
        ASSERT_EQ(server.send(m, 1000), 0);
    }
    // Sends, then polls until the client has taken it.
    void deliver(NzMessaging::CzCommand& command)
    {
        send(command);
        poll();
    }
    // Waits (with a deadline) for what the server sent, then runs one poll.
    void poll()
    {
        if (table().serverConnected())
            platform::net::waitReadable(table().serverSocket(), 2000);
        table().pollChannels();
    }

    // Everything the client sent so far.
    std::vector<Sent> received()
    {
        std::vector<Sent> out;
        for (int idle = 0; idle < 5;) {
            NzMessaging::CzMessage m;
            int r = server.receive(m);
            if (r != 0) {
                ++idle;
                platform::net::waitReadable(server.fd(), 10);
                continue;
            }
            while (NzMessaging::CzCommand* c = m.getCommand())
                out.push_back({c->getClassName(), std::shared_ptr<NzMessaging::CzCommand>(
                                                   c, [](NzMessaging::CzCommand* p) {
                                                       NzMessaging::CzMessage::releaseCommand(p);
                                                   })});
        }
        return out;
    }
    static NzMessaging::CzCommand* find(const std::vector<Sent>& sent, const std::string& name)
    {
        for (const Sent& s : sent)
            if (s.name == name)
                return s.command.get();
        return nullptr;
    }
    static int count(const std::vector<Sent>& sent, const std::string& name)
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.name == name;
        return n;
    }

    // Advances the dialog clock by ms in steps of 100 ms (one frame each).
    void advance(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            now += 100;
            table().CheckTimers();
        }
    }

    void seatAll()
    {
        CmJoinGameCmdOp reply;
        reply.m_seats[0] = kOwn, reply.m_seats[1] = kNext, reply.m_seats[2] = kPrev;
        reply.m_userId = kOwn;
        reply.m_chairId = 10001;
        deliver(reply);
        for (uint32_t id : {kOwn, kNext, kPrev}) {
            CmUserInfoOp info;
            info.m_userId = id;
            info.m_mask = 0x05;
            info.m_nikeName = NzFoundation::CzString(("player" + std::to_string(id)).c_str());
            info.m_goldCredit = 1000;
            deliver(info);
        }
    }

    class RecordingSound : public cardgame::GameSound {
    public:
        void play(uint32_t index) override { played.push_back(index); }
        std::vector<uint32_t> played;
    };

    uint32_t now = 1000;
    int listenFd = -1;
    uint16_t port = 0;
    platform::window::Window frame;
    std::unique_ptr<View> view;
    NzMessaging::CzMsgChannel server;
    std::vector<std::string> boxes;
    int boxAnswer = platform::controls::ResultOk;
    std::vector<uint32_t>* played = nullptr;
};

}
