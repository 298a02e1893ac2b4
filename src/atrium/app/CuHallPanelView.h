#pragma once
// The narrow side bar at the right edge of the main window (51 pixels wide,
// the window's height): the movie "Flash/SideBar.swf" with the player's name
// and the unread short messages. Its buttons open the short-message window,
// the community page and the personal-information window. A tip sounds when
// the count of unread messages grows.
//
// The bar's movie cannot reach the message service here, so the panel counts
// the messages itself (every interval the frame gives, as the movie would)
// and takes each count as the movie's own "setShortMsgNum"; the bar is told
// the count to show ("showShortMsgNum"), and so is the room's control bar:
// the lobby counts in this one place.
//
// UI thread only.

#include "atrium/app/CuMoviePane.h"
#include "atrium/app/CuPersonalInfoDlg.h"

#include <cstdint>
#include <memory>

class CMainFrame;
class CuShortMsgCounter;
class IuFlashView;
namespace platform::audio {
class AudioSystem;
struct Sound;
}

class CuHallPanelView : public CuMoviePane {
public:
    static constexpr int32_t kWidth = 51;
    static constexpr int32_t kMovieHeight = 2000;
    static constexpr const char16_t* kMovie = u"Flash/SideBar.swf";
    static constexpr const char16_t* kTipSound = u"HallRes/sms_tip.mp3";
    static constexpr float kTipVolume = 0.2f;
    static constexpr int32_t getWidth() { return kWidth; }

    explicit CuHallPanelView(CMainFrame& frame);
    ~CuHallPanelView() override;

    // The pane as a child of the frame at rect, with its movie.
    bool create(platform::window::Window& frame, const platform::window::WindowRect& rect);

    // The player's nickname on the bar (after the login).
    void setLoginName(const NzFoundation::CzString& name);
    // Counts the short messages every intervalMs (0: nothing changes); the
    // frame asks less often while the lobby is in the background.
    void startCheckShortMsg(int32_t intervalMs);
    // The player's page of the community site in the user's browser.
    void openCommunityPage();
    // The personal-information window: made when it has none, else shown as it is.
    void openPersonalInfo();

    // The movie's "setShortMsgNum": the tip sounds for a count above the last one.
    void onShortMsgNum(const CuArgumentList& args);
    uint32_t lastShortMsgCount() const { return m_lastCount; }
    // The last count the service answered; -1 before the first.
    int32_t shownCount() const { return m_shownCount; }
    // How often the tip sounded (it is silent where no sound exists).
    uint32_t tipsSounded() const { return m_tips; }

    CuPersonalInfoDlg& personalInfo() { return m_personal; }

    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

private:
    void playTip();
    void callMovie(const char16_t* name, const CuPrimitiveArg& arg);

    CMainFrame& m_frame;
    uint32_t m_lastCount = 0;
    uint32_t m_tips = 0;
    uint32_t m_checkMs = 0;
    int32_t m_shownCount = -1;
    std::unique_ptr<platform::audio::AudioSystem> m_audio;
    platform::audio::Sound* m_tipSound = nullptr;
    std::unique_ptr<CuShortMsgCounter> m_counter;
    CuPersonalInfoDlg m_personal;
};
