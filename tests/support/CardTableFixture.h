#pragma once
// A card client's view and table dialog on a headless window and the null
// device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends, and drives the dialog timers with its own clock. Message boxes are
// answered by a handler that records their texts, and the sound table is
// replaced by one that records what is played. View is the game's view; its
// table() is the game's table dialog.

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
#include <type_traits>
#include <vector>

namespace cardtest {

// What the client sent: the class name and the command itself.
struct Sent {
    std::string name;
    std::shared_ptr<NzMessaging::CzCommand> command;
};

class RecordingSound : public cardgame::GameSound {
public:
    void play(uint32_t index) override { played.push_back(index); }
    std::vector<uint32_t> played;
};

template <class View>
class CardTableFixture : public testing::Test {
protected:
    // registerGame: the game's own commands; seatForm: the seats of its join reply.
    void openTable(uint32_t ownUser, void (*registerGame)(), uint32_t seatForm = 4, const char* title = "table")
    {
        m_ownUser = ownUser;
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerCardGameCommands();
        registerGame();
        CmJoinGameCmdOp::setProcessSeatForm(seatForm);
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        listenFd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(listenFd, 0);
        port = platform::net::localPort(listenFd);
        ASSERT_TRUE(frame.createTopLevel(title, {0, 0, 1028, 744},
                                         platform::window::StyleHeadless | platform::window::StyleHidden));
        view = std::make_unique<View>();
        view->setFrame(&frame);
        view->CreateMainDialog();
        ASSERT_NE(view->create(frame, {0, 0, 0, 0}), 0u);
        view->moveWindow({0, 0, 1022, 700});
        table().SetClock([this] { return now; });
        // (dice has no sound table)
        if constexpr (requires(std::remove_reference_t<decltype(table())>& t) {
                          t.setSounds(std::unique_ptr<cardgame::GameSound>());
                      }) {
            auto sounds = std::make_unique<RecordingSound>();
            played = &sounds->played;
            table().setSounds(std::move(sounds));
        }
    }

    void TearDown() override
    {
        platform::controls::MessageBox::setHandler({});
        server.close();
        if (view)
            view->destroy();
        view.reset();
        frame.destroy();
        if (listenFd >= 0)
            platform::net::closeSocket(listenFd);
    }

    auto& table() { return *view->table(); }

    // The lobby's two commands, then the server accepts the connection.
    void joinAsLobby(uint32_t seat = 0, uint32_t chairId = 10001)
    {
        CmSrvInfo info;
        info.m_srvAddress = platform::net::loopbackAddress();
        info.srvPort = port;
        info.m_ticket = NzFoundation::CzString(("ticket-" + std::to_string(m_ownUser)).c_str());
        table().OnCommand(m_ownUser, info);
        CmJoinGameCmd join;
        join.m_nChairId = chairId;
        join.m_index = seat;
        join.m_checkString = info.m_ticket;
        table().OnCommand(m_ownUser, join);
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
    }

    // The server's join reply with the seat list, then every seated player's record.
    void seatPlayers(const std::vector<uint32_t>& seats, uint32_t chairId = 10001, uint32_t picture = 0)
    {
        CmJoinGameCmdOp reply;
        for (size_t s = 0; s < seats.size(); ++s)
            reply.m_seats[s] = seats[s];
        reply.m_userId = m_ownUser;
        reply.m_chairId = chairId;
        deliver(reply);
        for (uint32_t id : seats) {
            CmUserInfoOp user;
            user.m_userId = id;
            user.m_mask = 0x05;
            user.m_picture = picture;
            user.m_nikeName = NzFoundation::CzString(("player" + std::to_string(id)).c_str());
            user.m_goldCredit = 1000;
            deliver(user);
        }
    }

    // Joined and seated at chair 10000, with the join and the user-information requests read.
    void joinAndSeat(const std::vector<uint32_t>& seats)
    {
        joinAsLobby(0, 10000);
        seatPlayers(seats, 10000, 3);
        received();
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
    template <class T>
    static std::vector<T*> sentOf(const std::vector<Sent>& sent)
    {
        std::vector<T*> out;
        for (const Sent& s : sent)
            if (auto* c = dynamic_cast<T*>(s.command.get()))
                out.push_back(c);
        return out;
    }

    // Advances the dialog clock by ms in steps of stepMs (one frame each),
    // polling the connection after every step.
    void advance(uint32_t ms, uint32_t stepMs = 100)
    {
        for (uint32_t t = 0; t < ms; t += stepMs) {
            now += stepMs;
            table().CheckTimers();
            table().pollChannels();
        }
    }

    uint32_t now = 1000;
    int listenFd = -1;
    uint16_t port = 0;
    platform::window::Window frame;
    std::unique_ptr<View> view;
    NzMessaging::CzMsgChannel server;
    std::vector<std::string> boxes;
    int boxAnswer = platform::controls::ResultOk;
    std::vector<uint32_t>* played = nullptr;
    uint32_t m_ownUser = 0;
};

}
