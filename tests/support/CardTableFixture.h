#pragma once
// A card client's view and table dialog on a headless window and the null
// device, joined (as the lobby would ask) to a scripted game server on
// loopback. The test writes the server's commands, reads what the client
// sends, and drives the dialog timers with its own clock. Message boxes are
// answered by a handler that records their texts, and the sound table is
// replaced by one that records what is played. View is the game's view; its
// table() is the game's table dialog.

#include "cardgame/client/CuTakeOverDlg.h"
#include "cardgame/client/GameSound.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/controls/MessageBox.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/web/BrowserLauncher.h"
#include "platform/window/Window.h"
#include "toolkit/flash/IuFlashView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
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

// What runs and shows on a table: its running dialog timers, the controls
// it shows (id and box), the effect windows it shows and whether its turn
// clock counts or shows.
struct TableLook {
    std::set<uint32_t> timers;
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t>> controls;
    std::set<size_t> effects;
    bool clockCounts = false;
    bool clockShown = false;
    bool takeOverShown = false;
    bool operator==(const TableLook&) const = default;
    friend void PrintTo(const TableLook& l, std::ostream* os)
    {
        *os << "timers {";
        for (uint32_t t : l.timers)
            *os << " " << t;
        *os << " } effects {";
        for (size_t e : l.effects)
            *os << " " << e;
        *os << " } clock " << (l.clockCounts ? "counting" : "still") << (l.clockShown ? ", shown" : "")
            << (l.takeOverShown ? "; take-over shown" : "") << "; controls shown {";
        for (const auto& [id, x, y, w, h] : l.controls)
            *os << " " << id << "@" << x << "," << y << "+" << w << "x" << h;
        *os << " }";
    }
};

// A phase of a hand the server may be lost in, and how the table gets there.
struct HandPhase {
    const char* name;
    std::function<void()> reach;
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

    // Presses one of the dialog's buttons as the player would.
    void click(int32_t id) { table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, id, table().button(id), nullptr); }
    // The addresses handed to the player's browser while the button was pressed.
    std::vector<std::string> pagesOpenedByClicking(int32_t id)
    {
        std::vector<std::string> opened;
        platform::web::setBrowserLauncher([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        click(id);
        platform::web::setBrowserLauncher({});
        return opened;
    }
    // The history button opens the history window and rests until the window's OK.
    void checkHistoryButtonRestsUntilOk(int32_t historyId)
    {
        table().createPopups();
        ASSERT_NE(table().historyPopup(), nullptr);
        CuButton* history = table().button(historyId);
        ASSERT_NE(history, nullptr);
        ASSERT_TRUE(history->GetEnabled());
        table().OnGUIEvent(CU_EVENT_BUTTON_CLICKED, historyId, history, nullptr);
        EXPECT_TRUE(table().historyPopup()->isVisible());
        EXPECT_FALSE(history->GetEnabled()) << "one history window at a time";
        table().historyPopup()->ok();
        EXPECT_FALSE(table().historyPopup()->isVisible());
        EXPECT_TRUE(history->GetEnabled());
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

    bool timerRunning(uint32_t id)
    {
        for (size_t i = 0; i < CuDialog::kTimerCount; ++i)
            if (const DialogTimerSlot& slot = table().GetTimerSlot(i); slot.active && slot.id == id)
                return true;
        return false;
    }

    TableLook look()
    {
        TableLook l;
        auto& t = table();
        for (size_t i = 0; i < CuDialog::kTimerCount; ++i)
            if (const DialogTimerSlot& slot = t.GetTimerSlot(i); slot.active)
                l.timers.insert(slot.id);
        for (int32_t id = 0, found = 0; id < 5000 && static_cast<size_t>(found) < t.GetControlCount(); ++id)
            if (CuControl* c = t.GetControl(id)) {
                ++found;
                if (c->GetVisible()) {
                    const CuRect& b = c->GetBoundingBox();
                    l.controls.insert({id, b.left, b.top, b.Width(), b.Height()});
                }
            }
        for (size_t i = 0; i < t.effects().size(); ++i)
            if (IuFlashView* v = t.effects().view(i); v && v->getWindow() && v->getWindow()->isVisible())
                l.effects.insert(i);
        l.clockCounts = t.clock().current != 0;
        l.clockShown = t.clock().isVisible();
        if (cardgame::CuTakeOverDlg* overlay = t.takeOverOverlay())
            l.takeOverShown = overlay->GetVisible();
        return l;
    }

    // The server goes; the player answers 是 to the reconnect question, and
    // the table joins the server again on the same port (whose end the
    // fixture holds from then on), its join read.
    void loseServerAndAnswerYes()
    {
        received();
        const size_t asked = boxes.size();
        boxAnswer = platform::controls::ResultYes;
        server.close();
        for (int i = 0; i < 100 && boxes.size() == asked; ++i) {
            platform::net::waitReadable(table().serverSocket(), 20);
            table().pollChannels();
        }
        boxAnswer = platform::controls::ResultOk;
        ASSERT_EQ(boxes.size(), asked + 1) << "the reconnect question, once";
        int fd = platform::net::acceptTcp(listenFd);
        ASSERT_GE(fd, 0);
        server = NzMessaging::CzMsgChannel::adopt(fd);
        received();
    }

    // The server is lost in each phase of a hand in turn, and the player
    // answers 是. Whatever the hand was doing, the table then looks as a
    // table that lost its server with no hand running (the first look taken
    // here) and keeps looking so, however long the lost hand would have gone
    // on; it runs no dialog timer but tableTimers (the fixture polls the
    // connection itself, the poll timer is not armed). Seated again, it looks
    // as the table did when first seated. The table is joined and seated when
    // called, seat seats it again. keptTimers (a blinking button that tells
    // of something the table keeps) are left out of the looks.
    void expectEveryLostHandLeavesAFreshTable(const std::vector<HandPhase>& phases, const std::function<void()>& seat,
                                              const std::set<uint32_t>& tableTimers,
                                              const std::set<uint32_t>& keptTimers = {}, uint32_t watchMs = 6000)
    {
        auto seen = [&] {
            TableLook l = look();
            for (uint32_t id : keptTimers)
                l.timers.erase(id);
            return l;
        };
        const TableLook seated = seen();
        loseServerAndAnswerYes();
        const TableLook cleared = seen();
        EXPECT_EQ(cleared.timers, tableTimers);
        EXPECT_TRUE(cleared.effects.empty());
        EXPECT_FALSE(cleared.clockCounts);
        EXPECT_FALSE(cleared.clockShown);
        EXPECT_FALSE(cleared.takeOverShown);
        seat();
        EXPECT_EQ(seen(), seated) << "a table seated again after a lost server with no hand running";
        for (const HandPhase& phase : phases) {
            SCOPED_TRACE(phase.name);
            phase.reach();
            loseServerAndAnswerYes();
            EXPECT_EQ(seen(), cleared) << "right after 是";
            for (uint32_t t = 0; t < watchMs; t += 400) {
                advance(400);
                if (seen() != cleared) {
                    ADD_FAILURE() << t + 400 << " ms after 是: " << testing::PrintToString(seen())
                                  << "\nwhere a cleared table: " << testing::PrintToString(cleared);
                    break;
                }
            }
            seat();
            EXPECT_EQ(seen(), seated) << "seated again";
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
