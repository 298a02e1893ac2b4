#pragma once
// The strip of buttons along the bottom of the 3D room: quick join, recharge,
// leave the table, show or hide the player list, show or hide the chat, and a
// line with the player's unread short messages. The billboard and the banner
// pane (a pane of the room laid over the bar) sit at its right end. The room view owns it, lays it out at every
// resize and hears its commands through the listener.
//
// The show-chat button blinks (the room's timer 12) while chat lines wait in
// the hidden chat; pressing it ends the blinking.
//
// UI thread only.

#include "atrium/app/CuBannerView.h"
#include "platform/controls/Control.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"

#include <array>
#include <cstdint>

class IuCtrlBarListener {
public:
    virtual ~IuCtrlBarListener() = default;
    virtual void quickJoinPressed() = 0;
    virtual void rechargePressed() = 0;
    virtual void exitPressed() = 0;
    virtual void setPlayerListVisible(bool visible) = 0;
    virtual void setChatVisible(bool visible) = 0;
    // The show-chat button was pressed: the room stops its blink timer.
    virtual void stopChatBlink() = 0;
};

class CuHallCtrlBarDlg : public platform::controls::Control {
public:
    enum ControlId : uint32_t { Strip = 1, Billboard = 2, Area = 3, QuickJoin = 5, Recharge = 6, Exit = 7,
                                ShowList = 8, HideList = 9, HideChat = 11, ShowChat = 12, CountText = 20 };
    static constexpr int32_t kHeight = 68;
    static constexpr int32_t kStripHeight = 35;
    // Wide enough for "短消息" and a count of two digits.
    static constexpr int32_t kTextWidth = 84;
    static constexpr uint32_t kStripColor = 0xFF2B3A55;
    static constexpr uint32_t kAreaColor = 0xFF3C5078;
    static constexpr uint32_t kBillboardColor = 0xFF1E2A40;

    // Where each part goes in a bar of w x h (client coordinates), by id.
    struct Layout {
        platform::window::WindowRect strip, billboard, area, banner;
        platform::window::WindowRect quickJoin, recharge, exit, showList, hideList, hideChat, showChat, text;
    };
    static Layout layoutFor(int32_t w, int32_t h);
    static constexpr int32_t kBannerWidth = CuBannerView::getWidth(), kBannerHeight = CuBannerView::getHeight();

    bool init(platform::window::Window& parent, const platform::window::WindowRect& rect);
    // False (and an error line) for none.
    bool setRoomView(IuCtrlBarListener* listener);
    platform::controls::PushButton& quickJoinButton() { return m_buttons[0]; }
    const platform::controls::PushButton& quickJoinButton() const { return m_buttons[0]; }
    platform::controls::PushButton& button(ControlId id);
    // Chat shown, player list shown: which of each pair of buttons shows.
    bool syncPaneButtons(bool chatVisible, bool listVisible);
    void layout(int32_t w, int32_t h);
    // The mini map lies over the left end of the strip: the strip is painted right of it.
    void setMapWidth(int32_t width);
    // Runs a button's action as its press does.
    void onButton(uint32_t id);
    // One blink step of the show-chat button (on: the "new lines" look).
    void setChatBlink(bool on);
    bool chatBlinkShown() const { return m_blinkOn; }
    // The unread short messages (none, or negative: unknown; nothing shown).
    void setShortMessageCount(int32_t count);
    const platform::controls::StaticText& countText() const { return m_text; }
    CuBannerView& banner() { return m_banner; }

    void paint(platform::controls::ControlCanvas& canvas) override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    IuCtrlBarListener* m_listener = nullptr;
    // quick join, recharge, exit, show list, hide list, hide chat, show chat
    std::array<platform::controls::PushButton, 7> m_buttons;
    platform::controls::StaticText m_text;
    CuBannerView m_banner; // a pane of the room over the billboard
    int32_t m_mapWidth = 0;
    bool m_blinkOn = false;
};
