#pragma once
// The page of a mahjong match room (rooms 301 to 320), shown instead of the
// 3D room: one movie ("MatchRoom/MatchRoom.swf") over the whole view with the
// player's match card and the room's information file, and three actions:
// get the right to play (the match-entry page in a small window, opened with
// a single-use page token), enter the match (a seat request the server
// answers with a chair wherever the match needs a player), and leave. While
// shown it asks every 5 s for the room's users, page by page, and writes how
// many play in the match and how many wait into the main window's title.
// A seat starts the mahjong client through the lobby core, as the 3D room does.
//
// UI thread only (the lobby core runs replies there).

#include "atrium/app/CuControlView.h"
#include "atrium/app/IuMjMatchRoom.h"
#include "atrium/core/IuHallViews.h"
#include "foundation/messaging/CzRequestTable.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

class CMainFrame;
class CuShortMsgDlg;
class IuFlashView;
namespace platform::movie {
class MatchRoomMovie;
}

class CuMJMatchRoomView : public CuControlView,
                          public IuMjMatchRoom,
                          public IuMatchRoomView,
                          public CuAsProcessor,
                          private NzMessaging::IzCmdCallBack {
public:
    enum Timer : uint32_t { PollTimer = 1, LeaveTimer = 10 };
    static constexpr uint32_t kPollMs = 5000;
    static constexpr uint32_t kLeaveMs = 100;
    static constexpr uint32_t kFirstPage = 5; // as the view starts: the first tick asks this page
    static constexpr uint32_t kFullPage = 200;
    static constexpr const char16_t* kMovie = u"MatchRoom/MatchRoom.swf";
    static constexpr const char* kMatchLoginPath = "/ZURuvuRudore/csMatch/csMatchLogin.zr";
    static constexpr int32_t kLoginPageWidth = 602, kLoginPageHeight = 371;

    explicit CuMJMatchRoomView(CMainFrame& frame);
    ~CuMJMatchRoomView() override;

    bool create();
    // The room shown (the player's own location: a room or a place in it); the
    // movie is reset and the player's items are asked for again.
    void setLocationObj(int64_t roomId) override;
    // Asks for the chair of a match room (a room id below 10000 asks for its
    // first chair). False for a location that is not a chair; true with
    // nothing sent for one that is not in the tree.
    bool sitAtChair(uint32_t locationId) override;
    // The game client is told the player leaves; the city map shows after 100 ms.
    bool quitGame() override;
    bool noGameClientAlive() const override;
    // The movie's three actions.
    void enterMatch();
    void openMatchLogin();
    // The room of a location: itself for a room, its room for a table or
    // chair, -1 otherwise.
    int64_t roomIdOf(uint32_t locationId) const;

    // IuMatchRoomView.
    void updateMatchInfo() override;
    void reset() override;
    // IuStackView.
    void show(uint32_t parameter) override;
    void hide() override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 6; }
    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

    // One tick of the 5 s poll (timer 1).
    void pollTick();
    // What the view knows and shows.
    int64_t roomId() const { return m_roomId; }
    uint32_t pageNumber() const { return m_pageNumber; }
    const std::set<uint32_t>& roomUserIds() const { return m_roomUserIds; }
    uint32_t matchCount() const { return m_matchCount; }
    uint32_t waitCount() const { return m_waitCount; }
    bool gameStarted() const { return m_gameStarted; }
    const std::u16string& shownTitle() const { return m_shownTitle; }
    CuShortMsgDlg* matchLoginDialog() const { return m_matchLogin.get(); }
    platform::movie::MatchRoomMovie* movie() const;
    IuFlashView* movieView() const { return m_movie; }

    // The title with the counts: a last " > " part naming 比赛 and 等待 is
    // replaced, anything else kept, and " > 比赛M人，等待W人" appended.
    static std::u16string titleWithCounts(const std::u16string& title, uint32_t matchCount, uint32_t waitCount);
    static std::u16string stageText(uint32_t stage);
    // The "setData" text of the player's match card.
    static std::u16string matchUserXml(const std::u16string& nickname, uint32_t stage, const std::u16string& coupons,
                                       const std::u16string& wealth);

protected:
    void onTimer(uint32_t timerId) override;
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    void takeUserPage(NzMessaging::CzCommand& command);
    void launchFor(uint32_t chairId, uint32_t serverAddress, uint16_t port, const NzFoundation::CzString& ticket);
    void countUsers();
    void callMovie(const char16_t* name, const CuArgumentList& args);

    CMainFrame& m_frame;
    IuFlashView* m_movie = nullptr;
    std::unique_ptr<CuShortMsgDlg> m_matchLogin;
    int64_t m_roomId = -1;
    uint32_t m_returnViewId = 3;
    uint32_t m_pageNumber = kFirstPage;
    std::set<uint32_t> m_roomUserIds, m_passUserIds;
    uint32_t m_matchCount = 0, m_waitCount = 0;
    std::u16string m_shownTitle;
    bool m_gameStarted = false;
};
