#pragma once
// The slot-machine lottery shown when the player closes the lobby: a window
// of 758 x 528 filled by the movie "HallRes/SlotsLottery.swf", told the
// player's login name, the slot machine movie ("HallRes/SlotsMachine.swf",
// written to a temporary file) and the minutes played since the lobby
// started. The movie ends it either confirming the exit (result 1, "onOk")
// or cancelling it (result 2, "onCancel"); the window manager offers no
// close box on it, and draws no caption: the lottery draws its own,
// untitled, across its top, and moves by it.
//
// It is modal to its owner: while it is up every other window of the program
// takes no input (a click on any of them brings it back in front), and it
// stays above its owner. The lobby keeps running its messages meanwhile:
// open() returns at once and the result reaches the owner's callback from
// the message loop, after the movie's call has returned. UI thread only.

#include "atrium/app/CuControlView.h"
#include "platform/controls/CaptionBand.h"
#include "platform/window/ModalHold.h"
#include "toolkit/flash/CuAsProcessor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IuFlashView;

class CuExitLotteryDlg : public CuControlView, public CuAsProcessor {
public:
    enum Result : int32_t { Leave = 1, Stay = 2 };
    static constexpr int32_t kWidth = 758, kHeight = 528;
    static constexpr int32_t kMovieWidth = 752;
    static constexpr const char16_t* kMovie = u"HallRes/SlotsLottery.swf";
    static constexpr const char16_t* kMachine = u"HallRes/SlotsMachine.swf";
    using Done = std::function<void(int32_t result)>;

    CuExitLotteryDlg() = default;
    ~CuExitLotteryDlg() override;

    // The whole minutes of a number of seconds played.
    static uint32_t minutesOf(uint32_t playSeconds) { return playSeconds / 60; }
    void setMinutes(uint32_t minutes) { m_minutes = minutes; }
    void setLoginName(const std::u16string& name) { m_loginName = name; }
    uint32_t minutes() const { return m_minutes; }

    // Shows the lottery centred on the desktop (style: the window style of
    // the lobby's top-level windows), owned by owner's window and modal to
    // the program; false when no window could be made.
    bool open(uint32_t style, Done done, platform::window::Window* owner = nullptr);
    bool isOpen() const { return isAlive(); }
    IuFlashView* movieView() const { return m_movie; }

    // CuAsProcessor.
    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onOk(IuFlashView* view, const CuArgumentList& args) override;
    void onCancel(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    static constexpr uint32_t kEndMessage = platform::window::MsgUser + 215;
    void end(int32_t result);
    void close();

    platform::window::ModalHold m_hold; // keeps the lobby's other windows from input
    platform::controls::CaptionBand m_caption;
    IuFlashView* m_movie = nullptr;
    uint32_t m_minutes = 0;
    std::u16string m_loginName;
    Done m_done;
    bool m_ending = false;
};
