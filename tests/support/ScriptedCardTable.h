#pragma once
// The sevens and dice tables' fixture (the pig and landlord tables use
// CardTableFixture.h): a card client's view and table dialog on a headless
// window and the null device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends and drives the dialog timers with its own clock; message boxes are
// answered OK and their texts recorded. View is the game's view; its table()
// is the game's table dialog.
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

namespace cardtest {

struct Sent {
    std::string name;
    std::shared_ptr<NzMessaging::CzCommand> command;
};

template <class View>
class ScriptedCardTable : public testing::Test {
protected:
    // registerGame: the game's command registration; seatForm: its join reply's seats.
    void startTable(void (*registerGame)(), uint32_t seatForm)
    {
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerCardGameCommands();
        registerGame();
        CmJoinGameCmdOp::setProcessSeatForm(seatForm);
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return platform::controls::ResultOk;
        });
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        listenFd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(listenFd, 0);
        port = platform::net::localPort(listenFd);
        ASSERT_TRUE(frame.createTopLevel("table", {0, 0, 1028, 744},
                                         platform::window::StyleHeadless | platform::window::StyleHidden));
        view = std::make_unique<View>();
        view->setFrame(&frame);
        view->CreateMainDialog();
        ASSERT_NE(view->create(frame, {0, 0, 0, 0}), 0u);
        view->moveWindow({0, 0, 1022, 700});
        table().SetClock([this] { return now; });
    }

    void TearDown() override
    {
        platform::controls::MessageBox::setHandler({});
        server.close();
        if (view) {
            view->destroy();
            view.reset();
        }
        frame.destroy();
        if (listenFd >= 0)
            platform::net::closeSocket(listenFd);
    }

    auto& table() { return *view->table(); }

    // The lobby's server and join, the server's seat list and every player's record.
    void joinAndSeat(uint32_t ownId, const std::vector<uint32_t>& seats)
    {
        CmSrvInfo info;
        info.m_srvAddress = platform::net::loopbackAddress();
        info.srvPort = port;
        info.m_ticket = NzFoundation::CzString(u"ticket");
        table().OnCommand(ownId, info);
        CmJoinGameCmd join;
        join.m_nChairId = 10000;
        join.m_index = 0;
        join.m_checkString = NzFoundation::CzString(u"ticket");
        table().OnCommand(ownId, join);
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
        CmJoinGameCmdOp reply;
        for (size_t s = 0; s < seats.size(); ++s)
            reply.m_seats[s] = seats[s];
        reply.m_userId = ownId;
        reply.m_chairId = 10000;
        deliver(reply);
        for (uint32_t id : seats) {
            CmUserInfoOp user;
            user.m_userId = id;
            user.m_mask = 0x05;
            user.m_picture = 3;
            user.m_nikeName = NzFoundation::CzString(("player" + std::to_string(id)).c_str());
            user.m_goldCredit = 1000;
            deliver(user);
        }
        received(); // the join and the user-information requests
    }

    void deliver(NzMessaging::CzCommand& command)
    {
        NzMessaging::CzMessage m;
        m.setCommand(command);
        ASSERT_EQ(server.send(m, 1000), 0);
        if (table().serverConnected())
            platform::net::waitReadable(table().serverSocket(), 2000);
        table().pollChannels();
    }

    // Everything the client sent since the last call.
    std::vector<Sent> received()
    {
        std::vector<Sent> out;
        for (int idle = 0; idle < 5;) {
            NzMessaging::CzMessage m;
            if (server.receive(m) != 0) {
                ++idle;
                platform::net::waitReadable(server.fd(), 10);
                continue;
            }
            while (NzMessaging::CzCommand* c = m.getCommand())
                out.push_back({c->getClassName(), std::shared_ptr<NzMessaging::CzCommand>(c, [](NzMessaging::CzCommand* p) {
                                   NzMessaging::CzMessage::releaseCommand(p);
                               })});
        }
        return out;
    }
    template <class T>
    static std::vector<T*> sentOf(const std::vector<Sent>& sent)
    {
        std::vector<T*> out;
        for (const Sent& s : sent)
            if (auto* c = dynamic_cast<T*>(s.command.get()))
                out.push_back(c);
        return out;
    }

    // Advances the dialog clock in steps of 100 ms, polling the connection each step.
    void advance(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 100) {
            now += 100;
            table().CheckTimers();
            table().pollChannels();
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
};

}
