#pragma once
// The landlord client's view and table dialog on a headless window and the
// null device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends, and drives the dialog timers with its own clock. Message boxes are
// answered by a handler that records their texts.

#include "lord/client/CLordView.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "lord/commands/CgCurGameInfo.h"
#include "lord/commands/LordCommands.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lordtest {

constexpr uint32_t kOwn = 101, kNext = 102, kPrev = 103; // seats 0, 1, 2

// What the client sent: the class name and the command itself.
struct Sent {
    std::string name;
    std::shared_ptr<NzMessaging::CzCommand> command;
};

class LordTableFixture : public testing::Test {
protected:
    void SetUp() override
    {
        NzMessaging::registerBaseClasses();
        registerCommonCommands();
        registerLordCommands();
        CmJoinGameCmdOp::setProcessSeatForm(4);
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        listenFd = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(listenFd, 0);
        port = platform::net::localPort(listenFd);
        ASSERT_TRUE(frame.createTopLevel("lord", {0, 0, 1028, 744}, platform::window::StyleHeadless | platform::window::StyleHidden));
        view = std::make_unique<lord::CLordView>();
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

    lord::CMainDialog& table() { return *view->table(); }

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

    // A deal: the own seat gets own (17 cards), the other seats hidden cards.
    void deal(const lord::CardList& own)
    {
        CgLordStart start;
        start.seatUserIds[0] = kOwn, start.seatUserIds[1] = kNext, start.seatUserIds[2] = kPrev;
        start.setSeatHand(0, own);
        lord::CardList hidden;
        for (int i = 0; i < 17; ++i)
            hidden.add(lord::kHiddenCard);
        start.setSeatHand(1, hidden);
        start.setSeatHand(2, hidden);
        deliver(start);
        advance(5000); // the deal animation (a step per 150 ms timer) and the sorted hand
    }

    // The next seat bids first, bids 3 and becomes the landlord with three known bottom cards.
    void nextSeatBecomesLandlord()
    {
        CgLordFirstCallMu first;
        first.setUserId(kNext);
        deliver(first);
        CgLordCallMu bid;
        bid.userId = kNext, bid.bid = 3;
        deliver(bid);
        CgLordDecideLord decide;
        decide.landlordId = kNext;
        decide.bottomCards = {lord::CCard{11, 1}, lord::CCard{12, 2}, lord::CCard{13, 3}};
        deliver(decide);
    }

    static lord::CardList cards(std::initializer_list<std::pair<uint32_t, uint32_t>> list)
    {
        lord::CardList out;
        for (auto [v, s] : list)
            out.add(v, s);
        return out;
    }
    // 17 cards: 3..10 of hearts and spades, one small joker.
    static lord::CardList ownDeal()
    {
        lord::CardList out;
        for (uint32_t v = 3; v <= 10; ++v) {
            out.add(v, 1);
            out.add(v, 2);
        }
        out.add(16, 1);
        return out;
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
    std::unique_ptr<lord::CLordView> view;
    NzMessaging::CzMsgChannel server;
    std::vector<std::string> boxes;
    int boxAnswer = platform::controls::ResultOk;
    std::vector<uint32_t>* played = nullptr;
};

}
