#pragma once
// The mahjong table's dialogs on a headless window and the null device: the
// dialog table (game picture and dialogs) under a real table view, the base
// package assetgen writes (so the clock, dice and record movies load), and a
// loopback socket standing in for the game server, from which the test reads
// what the dialogs sent.

#include "SceneAssets.h"
#include "TempFolder.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzMessage.h"
#include "pavilion/commands/MahjongCommands.h"
#include "pavilion/game/CuMJGameContext.h"
#include "pavilion/game/CuMJRequest.h"
#include "pavilion/table/CuMJGameTableView.h"
#include "pavilion/ui/CuMJDialogTable.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/os/Net.h"
#include "platform/window/Window.h"
#include "toolkit/IuPackageMgr.h"
#include "toolkit/flash/CuMovieView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace mjdialogtest {

constexpr uint32_t kOwn = 7, kRight = 8, kFront = 9, kLeft = 10;
constexpr int32_t kViewWidth = 977, kViewHeight = 744;

class DialogTableFixture : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        registerCommonCommands();
        registerMahjongCommands();
        s_folder = std::make_unique<testsupport::TempFolder>("pavilion-dialogs");
        std::string error;
        s_packaged = assetgen::writeBasePackage(s_folder->path().string(), &error)
                     && getPackageMgr()->init(NzFoundation::CzString(s_folder->file("datafiles").c_str()),
                                              NzFoundation::CzString(u"zrr"));
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_packaged) << "the base package could not be written";
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        context.ownUserId = kOwn;
        const uint32_t seats[4] = {kOwn, kRight, kFront, kLeft};
        context.setSeats(seats);
        context.request = &request;
        ASSERT_TRUE(frame.createTopLevel("pavilion", {0, 0, 1028, kViewHeight},
                                         platform::window::StyleHeadless | platform::window::StyleHidden));
        table = std::make_unique<CuMJDialogTable>(&frame);
        table->attachContext(&context);
        view = std::make_unique<CuMJGameTableView>(*table);
        view->setOverlay(&table->dialogs());
        ASSERT_NE(view->create(frame, {0, 0, kViewWidth, kViewHeight}), 0u);
        view->moveWindow({0, 0, kViewWidth, kViewHeight});
        connectServer();
    }

    void TearDown() override
    {
        view->destroy();
        view.reset();
        table.reset();
        frame.destroy();
        m_server.close();
        if (m_listen >= 0)
            platform::net::closeSocket(m_listen);
    }

    void connectServer()
    {
        m_listen = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
        ASSERT_GE(m_listen, 0);
        NzMessaging::CzMsgChannel client;
        ASSERT_EQ(client.connect(platform::net::loopbackAddress(), platform::net::localPort(m_listen)), 0);
        const int fd = platform::net::acceptTcp(m_listen);
        ASSERT_GE(fd, 0);
        m_server = NzMessaging::CzMsgChannel::adopt(fd);
        request.setGameChannel(client);
    }

    // Every command the dialogs sent so far, by class name, in order; waits
    // up to a second for at least `atLeast` of them.
    const std::vector<std::string>& sent(size_t atLeast = 0)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(atLeast ? 5 : 0);
        do {
            NzMessaging::CzMessage message;
            if (m_server.receive(message) == 0) {
                while (auto c = message.takeCommand()) {
                    m_sent.push_back(c->getClassName());
                    m_commands.push_back(std::move(c));
                }
                continue;
            }
            if (m_sent.size() >= atLeast)
                break;
            platform::net::waitReadable(m_server.fd(), 10);
        } while (std::chrono::steady_clock::now() < deadline);
        return m_sent;
    }
    // The commands themselves, in the order of sent().
    template <class C>
    C* lastSent()
    {
        for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
            if (auto* c = dynamic_cast<C*>(it->get()))
                return c;
        return nullptr;
    }

    CuMJTableDialogs& dialogs() { return table->dialogs(); }
    // Runs a movie view's clock by ms.
    static void advance(IuFlashView* movie, uint32_t ms)
    {
        if (auto* v = dynamic_cast<CuMovieView*>(movie))
            v->advanceMovie(ms);
    }
    // A click on the dialog's control id, as the dialog reports it.
    static void click(CuDialog& dialog, int32_t id)
    {
        dynamic_cast<IuGUIControlsEvent&>(dialog).OnGUIEvent(0x101, id, nullptr, nullptr);
    }

    CuMJGameContext context;
    CuMJRequest request{context};
    platform::window::Window frame;
    std::unique_ptr<CuMJDialogTable> table;
    std::unique_ptr<CuMJGameTableView> view;

private:
    static inline std::unique_ptr<testsupport::TempFolder> s_folder;
    static inline bool s_packaged = false;
    int m_listen = -1;
    NzMessaging::CzMsgChannel m_server;
    std::vector<std::string> m_sent;
    std::vector<NzMessaging::CzCommandPtr> m_commands;
};

}
