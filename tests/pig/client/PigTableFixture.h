#pragma once
// The pig client's view and table dialog on a headless window and the null
// device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends, and drives the dialog timers with its own clock. Message boxes are
// answered by a handler that records their texts.

#include "pig/client/CPigView.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "pig/commands/PigCommands.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pigtest {

// Seats 0 to 3: the player, the next, the opposite and the previous seat.
constexpr uint32_t kOwn = 101, kNext = 102, kOpposite = 103, kPrev = 104;

struct Sent {
    std::string name;
    std::shared_ptr<NzMessaging::CzCommand> command;
};

class PigTableFixture : public testing::Test {
protected:
    void SetUp() override
    {
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerCardGameCommands();
        pig::registerPigCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return platform::controls::ResultOk;
        });
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        listenFd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(listenFd, 0);
        port = platform::net::localPort(listenFd);
        ASSERT_TRUE(frame.createTopLevel("pig", {0, 0, 1028, 744},
                                         platform::window::StyleHeadless | platform::window::StyleHidden));
        view = std::make_unique<pig::CPigView>();
        view->setFrame(&frame);
        view->CreateMainDialog();
        ASSERT_NE(view->create(frame, {0, 0, 0, 0}), 0u);
        view->moveWindow({0, 0, 1028, 744});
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

    pig::CMainDialog& table() { return *view->table(); }

    void joinAsLobby(uint32_t seat = 0)
    {
        CmSrvInfo info;
        info.m_srvAddress = platform::net::loopbackAddress();
        info.srvPort = port;
        table().OnCommand(kOwn, info);
        CmJoinGameCmd join;
        join.m_nChairId = 10000 + seat;
        join.m_index = seat;
        table().OnCommand(kOwn, join);
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
    }

    void deliver(NzMessaging::CzCommand& command)
    {
        NzMessaging::CzMessage m;
        m.setCommand(command);
        ASSERT_EQ(server.send(m, 1000), 0);
        platform::net::waitReadable(table().serverSocket(), 2000);
        table().pollChannels();
    }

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
    static std::vector<T*> all(const std::vector<Sent>& sent)
    {
        std::vector<T*> out;
        for (const Sent& s : sent)
            if (auto* c = dynamic_cast<T*>(s.command.get()))
                out.push_back(c);
        return out;
    }

    void advance(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += 50) {
            now += 50;
            table().CheckTimers();
        }
    }

    void seatAll()
    {
        CmJoinGameCmdOp reply;
        reply.m_seats[0] = kOwn, reply.m_seats[1] = kNext, reply.m_seats[2] = kOpposite, reply.m_seats[3] = kPrev;
        reply.m_userId = kOwn;
        reply.m_chairId = 10000;
        deliver(reply);
        for (uint32_t id : {kOwn, kNext, kOpposite, kPrev}) {
            CmUserInfoOp info;
            info.m_userId = id;
            info.m_mask = 0x05;
            info.m_nikeName = NzFoundation::CzString(("player" + std::to_string(id)).c_str());
            info.m_goldCredit = 1000;
            deliver(info);
        }
    }

    // A deal: own cards for the player, as many hidden cards for the others.
    void deal(const pig::CardList& own, uint32_t mode = 0)
    {
        pig::CgGameStart start;
        start.m_ruleMode = mode;
        start.m_userIds = {kOwn, kNext, kOpposite, kPrev};
        start.m_hands[0].assign(own);
        pig::CardList hidden;
        for (uint32_t i = 0; i < own.count(); ++i)
            hidden.add(pig::kHiddenCard);
        for (size_t s = 1; s < 4; ++s)
            start.m_hands[s].assign(hidden);
        deliver(start);
        advance(30 * 150 + 600); // the deal animation, then the sorted hand
    }

    void discard(uint32_t user, const pig::CCard& card)
    {
        pig::CgGameDiscard d;
        d.m_userId = user;
        d.m_cards.assign(pig::CardList{card});
        deliver(d);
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
    std::unique_ptr<pig::CPigView> view;
    NzMessaging::CzMsgChannel server;
    std::vector<std::string> boxes;
    std::vector<uint32_t>* played = nullptr;
};

}
