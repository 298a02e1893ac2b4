#pragma once
// The one owner of the table's windows on the screen: the frame, the chat
// pane and the player list, and the popups that belong to the table (the
// hands' history, the last hand's result), which go whenever the table
// leaves and are never brought back by it. It keeps what the table wants of them (in
// front with its panes above, shown, minimised, hidden and waiting for the
// next seat) and holds that against what X reports of them (map state,
// WM_STATE, _NET_WM_STATE). Whenever the two differ it
// asks again; what the player did himself through the window manager (the
// frame minimised from its caption, brought back from the taskbar) becomes
// what it wants. Nothing else shows, hides, minimises or raises these
// windows, and nothing waits for the window manager: each report that
// arrives, and the frame's timer kRecheckTimer while the two still differ
// (its owner passes it to reconcile()), bring a look at X. Headless windows
// report what the program set. UI thread.

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform::window {
class Window;
}
class CuToolWindow;

class CuMJTableWindows {
public:
    enum class Frame {
        Unset,     // nothing asked yet: what the windows show is what is wanted
        Waiting,   // hidden, nothing of the table on the screen, until the next seat
        Front,     // shown, restored, over the other programs, its panes above it
        Shown,     // shown where the player keeps it
        Minimised, // on the taskbar only
    };
    enum class Pane { Chat, List };
    using PlaceOf = std::function<platform::window::WindowRect(Pane)>;

    void attach(platform::window::Window& frame, CuToolWindow& chat, CuToolWindow& list, PlaceOf placeOf);
    // Called whenever what the table shows changed (the control bar's chat buttons follow).
    void setChangeHook(std::function<void()> hook) { m_changed = std::move(hook); }

    // In front of the other programs, with its panes above it.
    void bringInFront();
    // Shown: brought back from the taskbar; in front when it was away or a seat waits for it.
    void show();
    void minimise();
    void hideAndWait();
    // A seat was taken: the next show() brings the table in front, whatever it is now.
    void seatTaken() { m_seatPending = true; }
    // A popup of the table, shown by its own code: gone (closed as its own
    // close does, when given, else hidden) while the table waits for its
    // next seat, however it left.
    void addPopup(platform::window::Window& popup, std::function<void()> close = {});
    // Whether the table shows the pane while the frame is up.
    void wantPane(Pane pane, bool wanted);
    bool paneWanted(Pane pane) const { return pane == Pane::Chat ? m_chatWanted : m_listWanted; }
    Frame wanted() const { return m_want; }

    // What X reports may have changed (a window event, a frame): asks again
    // for what differs from what is wanted, at most every kAskAgainMs.
    void reconcile();
    // Wanted and reported agreed at the last check.
    bool settled() const { return m_settled; }

    static constexpr uint32_t kAskAgainMs = 400;
    // The frame's timer that brings reconcile() while wanted and reported differ.
    static constexpr uint32_t kRecheckTimer = 0x6D77;

private:
    // What X reports of a window.
    struct Seen {
        bool native = false, managed = false, mapped = false, iconic = false;
        bool up() const { return mapped && !iconic; }
    };
    Seen seen(platform::window::Window& window) const;
    // Asks for state; again natively when the program's window has it already.
    void ask(platform::window::Window& window, platform::window::ShowState state);
    bool due(uint32_t& lastAsk);
    bool reconcileFrame(const Seen& r);
    // Asks for what the frame lacks of the wish; true when it has it.
    bool reachFrame(const Seen& r);
    // Whether the frame, as reported, is as wished.
    bool holds(const Seen& r) const;
    bool reconcilePane(CuToolWindow& window, Pane pane, bool wanted, uint32_t& lastAsk);
    bool reconcilePopups();
    void changed()
    {
        if (m_changed)
            m_changed();
    }

    platform::window::Window* m_frame = nullptr;
    CuToolWindow* m_chat = nullptr;
    CuToolWindow* m_list = nullptr;
    PlaceOf m_placeOf;
    std::function<void()> m_changed;
    Frame m_want = Frame::Unset;
    bool m_seatPending = false;
    bool m_reached = false;      // the frame was seen as wished since the wish was made
    bool m_iconifyAsked = false; // an iconify this owner asked for, not yet seen
    bool m_startsMinimised = false; // the frame was mapped to start minimised
    bool m_chatWanted = false, m_listWanted = false;
    bool m_chatPlaced = false, m_listPlaced = false;
    bool m_raised = false; // the frame was raised for the wish to have it in front
    uint32_t m_frameAsk = 0, m_chatAsk = 0, m_listAsk = 0, m_popupAsk = 0;
    struct Popup {
        platform::window::Window* window;
        std::function<void()> close;
    };
    std::vector<Popup> m_popups;
    bool m_settled = true;
    bool m_busy = false;
};
