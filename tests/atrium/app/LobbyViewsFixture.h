#pragma once
// The lobby's views headless against a scripted lobby server: a run folder
// with one landlord room of two tables of three chairs, the core connected
// to the fake server, the frame made, message boxes answered and kept, and
// the settings in the test's own folder.
#include "FakeLobbyServer.h"
#include "LoginArt.h"
#include "MovieAssets.h"
#include "TempFolder.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/CuLoginDlg.h"
#include "atrium/commands/LobbyCommands.h"
#include "atrium/commands/LocationListCommands.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "platform/controls/MessageBox.h"
#include "platform/storage/CompoundFile.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/IuPackageMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace lobbyviews {

using NzFoundation::CzString;
using NzMessaging::CzCommand;
using namespace platform::window;

// The demo lobby; other chairs are taken (3001); a quick join in room 1001
// is given chair 10010002. Asked who sits where, it seats user 77 "路人" on
// the second table's second chair; every room holds 5.
inline void lobbyScript(CzCommand& command, uint32_t, std::vector<NzMessaging::CzMessage>& out)
{
    if (auto* quick = dynamic_cast<CmAutoEnterServiceLocation*>(&command); quick && quick->locationId == 1001) {
        CmLocationChange sit;
        sit.locationId = 10010002;
        sit.requestId = quick->requestId;
        lobbytest::demoLobbyAnswer(sit, out, u"ticket", 3001);
        return;
    }
    lobbytest::demoLobbyAnswer(command, out, u"ticket", 3001);
    if (auto* rooms = dynamic_cast<CmGetUserSizeFromLocationId*>(&command)) {
        CmGetUserSizeFromLocationIdOp counts;
        for (uint32_t i = 0; i < rooms->count; ++i) {
            counts.locationIds[counts.count] = rooms->locationIds[i];
            counts.values[counts.count++] = 5;
        }
        out.push_back(lobbytest::answer(counts, rooms->requestId));
    } else if (auto* ask = dynamic_cast<CmGetOneUserIdFormLocations*>(&command)) {
        CmGetOneUserIdFormLocationsOp seats;
        for (uint32_t i = 0; i < ask->count; ++i) {
            seats.locationIds[seats.count] = ask->locationIds[i];
            seats.values[seats.count++] = ask->locationIds[i] == 10010006u ? 77 : 0;
        }
        out.push_back(lobbytest::answer(seats, ask->requestId));
    } else if (auto* info = dynamic_cast<CmUserInfo*>(&command)) {
        if (info->userId == 77) {
            CmUserInfoOp op;
            op.m_userId = 77;
            op.m_mask = CmUserInfoOp::Base;
            op.m_nikeName = CzString(u"路人");
            op.m_sex = 'F';
            op.m_modelId = 2;
            out.push_back(lobbytest::answer(op, info->requestId));
        }
    }
}

class LobbyViews : public testing::Test {
protected:
    // What the scripted server answers, and more zones of the location file;
    // a fixture of its own may change both.
    virtual void serverScript(CzCommand& command, uint32_t userId, std::vector<NzMessaging::CzMessage>& out)
    {
        lobbyScript(command, userId, out);
    }
    virtual std::string moreZones() const { return {}; }
    // Where the recent rooms are kept (empty: nowhere).
    virtual std::string recentRoomsPath() const { return {}; }

    void SetUp() override
    {
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
        m_dir.write("LocationCfg/room.xml", R"(<config><locations><location attribute="table" count="2">
          <location attribute="chair" capacity="1" count="3"/></location></locations></config>)");
        m_dir.write("LocationCfg/locations.xml", R"(<config><locations>
          <location attribute="POKER" name="扑克" ids="1" count="1">
          <location attribute="zone" name="斗地主" ids="10" count="1" cltPath="nosuchgame.exe">
          <location attribute="room" name="斗地主1区" ids="1001" count="1"><location url="LocationCfg/room.xml" ids="1001"/></location>
          </location></location>)" + moreZones() + "</locations></config>");
        // The game's program is there (so its rooms are listed) but cannot start.
        m_dir.write("nosuchgame", "not a program");
        // The movies' descriptors (the city map) in a package of the test's own.
        platform::storage::CompoundWriter package;
        assetgen::addMovieAssets(package);
        assetgen::addLoginArt(package);
        std::filesystem::create_directories(m_dir.path() / "datafiles");
        ASSERT_TRUE(package.commit(m_dir.file("datafiles/base.zrr")));
        ASSERT_TRUE(getPackageMgr()->init(CzString(m_dir.file("datafiles").c_str()), CzString(u"zrr")));
        // Remembered accounts go to the test's own folder, never the user's.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_savedConfigHome = old;
        ::setenv("XDG_CONFIG_HOME", m_dir.file("config").c_str(), 1);
        NzFoundation::AtriumConfig config;
        config.serverIp = CzString(u"127.0.0.1");
        config.serverPort = m_server.port();
        m_core = std::make_unique<CuLobbyCore>(config);
        m_core->loadLocations(m_dir.path().string(), recentRoomsPath());
        m_frame = std::make_unique<CMainFrame>(*m_core, m_dir.path().string());
        ASSERT_TRUE(m_frame->create(StyleHeadless));
        platform::controls::MessageBox::setHandler([this](const platform::controls::MessageBoxRequest& r) {
            m_messages.push_back(r.text);
            return platform::controls::ResultOk;
        });
        const int accepted = m_server.accepted();
        ASSERT_TRUE(m_core->start());
        // Connected once the server holds its end too: a test may drop that end next.
        ASSERT_TRUE(pumpUntil([&] { return m_core->isConnected() && m_server.accepted() > accepted; }));
    }
    void TearDown() override
    {
        platform::controls::MessageBox::setHandler({});
        m_core->stop();
        m_frame.reset(); // its settings are written while the folder is still ours
        if (m_savedConfigHome.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", m_savedConfigHome.c_str(), 1);
        m_core.reset();
    }
    // done is asked once after each pass and never again once it held: a
    // step that acts, as a click on the map, is made once.
    template <class Done>
    bool pumpUntil(Done done, int timeoutMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            Message m;
            while (WindowSystem::peekMessage(m, true))
                WindowSystem::dispatchMessage(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void logIn()
    {
        m_frame->loginView().nameBox().setText(u"demo");
        m_frame->loginView().passwordBox().setText(u"secret");
        m_frame->loginView().loginButton().click();
        ASSERT_TRUE(pumpUntil([&] { return m_frame->currentViewId() == IuMainFrm::CityView; }));
    }

    testsupport::TempFolder m_dir;
    // Each command the server got, with the user id its frame carried.
    std::vector<std::pair<std::string, uint32_t>> framesReceived()
    {
        std::lock_guard<std::mutex> lock(m_framesMutex);
        return m_frames;
    }
    // How many moves to a place the server got.
    size_t movesSent()
    {
        const auto frames = framesReceived();
        return static_cast<size_t>(
            std::count_if(frames.begin(), frames.end(), [](const auto& f) { return f.first == "CmLocationChange"; }));
    }

    std::mutex m_framesMutex;
    std::vector<std::pair<std::string, uint32_t>> m_frames;
    lobbytest::FakeLobbyServer m_server{[this](CzCommand& command, uint32_t userId,
                                               std::vector<NzMessaging::CzMessage>& out) {
        {
            std::lock_guard<std::mutex> lock(m_framesMutex);
            m_frames.emplace_back(command.getClassName(), userId);
        }
        serverScript(command, userId, out);
    }};
    std::unique_ptr<CuLobbyCore> m_core;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::string> m_messages;
    std::string m_savedConfigHome;
};

}
