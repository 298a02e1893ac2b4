#pragma once
// The turn clock over the table: the clock movie ("/flex/common/clock.swf",
// 87 x 54) counts the seconds of the current decision and calls "timerEnd"
// when they are up. A start before the movie has loaded is kept (only the
// last one) and made when the movie reports it is ready. What a time-out does
// depends on what the clock runs for (the clock-type cell): the listener is
// told with it.
//
// UI thread.

#include "toolkit/flash/CuAsProcessor.h"
#include "ui/controls/CuDialog.h"

#include <cstdint>
#include <functional>

namespace platform::window {
class Window;
}

class CuStopWatch : public CuDialog, public CuAsProcessor {
public:
    static constexpr int32_t kWidth = 87, kHeight = 54;
    // What the clock counts for (the table view's clock type).
    static constexpr uint32_t kVerify = 1, kDoubling = 2, kDiscard = 3, kClaim = 4;

    ~CuStopWatch() override;

    // The window the movie is a child of; set before OnInit.
    void setParentWindow(platform::window::Window* parent) { m_parent = parent; }
    bool OnInit() override;
    // False for no time or before the movie is ready (then kept for it).
    bool start(int32_t seconds);
    void stop();
    // The clock's place; the movie window keeps its visibility.
    void setPos(int32_t x, int32_t y);
    // A notice over the table's middle covers the clock: its window stays
    // hidden while covered, and the clock runs on unseen.
    void setCovered(bool covered);
    void setListener(std::function<void(const uint32_t* clockType)> listener) { m_listener = std::move(listener); }
    void setClockTypeCell(const uint32_t* cell) { m_clockType = cell; }

    void onCreationComplete(IuFlashView* view, const CuArgumentList& args) override;
    void onCall(IuFlashView* view, const NzFoundation::CzString& name, const CuArgumentList& args) override;
    virtual void onTimerEnd();

    bool isShown() const { return m_shown; }
    bool isReady() const { return m_ready != 0; }
    int32_t pendingSeconds() const { return m_pendingSeconds; }
    IuFlashView* movie() const { return m_movie; }

private:
    void place(bool show);
    void callMovie(const char16_t* name, int32_t seconds, bool withArgument);

    platform::window::Window* m_parent = nullptr;
    IuFlashView* m_movie = nullptr;
    std::function<void(const uint32_t*)> m_listener;
    const uint32_t* m_clockType = nullptr;
    uint8_t m_ready = 0;
    int32_t m_pendingSeconds = 0;
    int32_t m_px = 0, m_py = 0;
    bool m_shown = false;
    bool m_covered = false;
};
