#pragma once
// The city map: the lobby's page after login, one movie ("CityMapRich.swf")
// over the whole view. The view feeds it each family's games and rooms with
// their player counts (asked for again every 8 s while the view shows), the
// recently played rooms, the player's figure and nickname, and answers its
// choices: a room is entered through the server (the frame then shows the
// room view), a game's program is marked checked.
//
// UI thread only (the lobby core runs replies there).

#include "atrium/app/CuControlView.h"
#include "atrium/app/CuPinballDlg.h"
#include "atrium/app/CuViewStackMgr.h"
#include "atrium/core/IuHallViews.h"
#include "foundation/messaging/CzRequestTable.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
struct CuGameRecord;
class IuFlashView;
namespace platform::movie {
class CityMapMovie;
}

class CuCityView : public CuControlView,
                   public IuStackView,
                   public IuCityView,
                   public CuAsProcessor,
                   private NzMessaging::IzCmdCallBack {
public:
    enum Timer : uint32_t { CountTimer = 11, ShowUserTimer = 12, WaitTimer = 13 };
    static constexpr uint32_t kCountIntervalMs = 8000;
    static constexpr const char16_t* kMovie = u"HallRes/CityMapRich.swf";
    // The games square's mini games, in place of a room list.
    static const char16_t* const kMiniGameMenu;

    explicit CuCityView(CMainFrame& frame) : m_frame(frame) {}
    ~CuCityView() override;

    bool create();
    // Every room of every game, as the counts are asked for.
    const std::vector<uint32_t>& roomIds() const { return m_roomIds; }
    // The open family ("POKER", "MJ", "Dice", "Square"; empty before any).
    const std::u16string& family() const { return m_family; }
    // The movie's stand-in (null when the movie did not load).
    platform::movie::CityMapMovie* cityMap() const;
    // The movie's window (null when it was not made).
    platform::window::Window* movieWindow() const;
    // Clicks the family's quarter on the map (false for no such quarter).
    bool clickFamilyOnMap(const std::u16string& family);
    // Opens the room's quarter on the map and clicks its line, as the player
    // would; false when the map does not show that room.
    bool clickRoomOnMap(uint32_t roomId);
    // The movie chose a room: Part of the map's own calls, also for tests.
    void chooseRoom(int32_t roomId);
    // The movie chose a game's program or a mini game ("MatchingGame.swf").
    void chooseGame(const std::u16string& name);
    // The game update check; true when the game is up to date (then marked so).
    bool checkGame(CuGameRecord& game);
    // A mini game's window (made at its first choice), null before.
    CuPinballDlg* miniGame(const std::u16string& path) const;

    // IuStackView.
    void show(uint32_t) override;
    void hide() override;
    platform::window::Window& window() override { return *this; }
    uint32_t viewId() const override { return 3; }
    // IuCityView.
    void refreshPlayedRooms() override;

    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

protected:
    void onTimer(uint32_t timerId) override;
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    bool cmdCallBack(uint32_t sourceId, NzMessaging::CzCommand* command, uint32_t userId,
                     NzMessaging::CzMsgChannel* channel, bool timedOut) override;
    // The player counts' replies and time-outs come here, apart from the view's own.
    class CountReplies : public NzMessaging::IzCmdCallBack {
    public:
        explicit CountReplies(CuCityView& view) : m_view(view) {}
        bool cmdCallBack(uint32_t, NzMessaging::CzCommand* command, uint32_t, NzMessaging::CzMsgChannel*,
                         bool timedOut) override;

    private:
        CuCityView& m_view;
    };

    void askCounts();
    void takeCounts(NzMessaging::CzCommand& command);
    void openFamily(const std::u16string& family);
    void sendRoomList();
    void showUser();
    void openMiniGame(const std::u16string& path);
    void callMovie(const char16_t* name, const CuPrimitiveArg& arg);

    CMainFrame& m_frame;
    CountReplies m_countReplies{*this};
    IuFlashView* m_movie = nullptr;
    std::vector<uint32_t> m_roomIds;
    std::map<std::u16string, std::unique_ptr<CuPinballDlg>> m_miniGames;
    std::u16string m_family;
    bool m_ready = false;
    bool m_askedUser = false;
};
