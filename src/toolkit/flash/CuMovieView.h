#pragma once
// What the two Flash views share: a child window with a device of its own in
// which the movie host plays and draws the movie, the movie's clock (window
// timer 100, armed only while the movie needs time to pass: every 50 ms while
// it animates, at the next change of a counting clock, never while it idles,
// so a still movie costs no wake-ups), pointer input passed to the movie, the
// close timers 1 and 2, and the view's own temporary files.
//
// A movie's life starts with its first frame on screen: a close asked for
// while a visible view has not drawn its new movie yet is armed when that
// frame is drawn, so a busy moment right after loading (a hand's end opening
// its popups) does not use up the effect before anyone saw it.
//
// A view may be ended from inside one of its own calls (a processor that
// destroys the view from onOk): it is then deleted when that call returns.

#include "platform/movie/MovieHost.h"
#include "toolkit/CuD3dView.h"
#include "toolkit/flash/IuFlashView.h"

#include <string>
#include <vector>

class CuMovieView : public CuD3dView, public IuFlashView, protected platform::movie::IMovieEvents {
public:
    static constexpr uint32_t kMovieTimer = 100;
    static constexpr uint32_t kMovieTimerMs = 50;
    static constexpr uint32_t kCloseTimer = 1;
    static constexpr uint32_t kHideTimer = 2;

    void invalidateRect(const platform::window::WindowRect* rect, bool erase) override;
    void invalidateRgn(bool erase) override;
    void destroy() override;
    bool create(platform::window::Window* parent, const platform::window::WindowRect& rect, CuAsProcessor* processor,
                const NzFoundation::CzString* movie = nullptr) override;
    platform::window::Window* getWindow() override { return isAlive() ? this : nullptr; }
    CuPrimitiveArg callFunction(const NzFoundation::CzString& name, const CuArgumentList& args) override;
    bool loadMovie(const NzFoundation::CzString& path) override;
    void closeAfter(uint32_t ms, bool destroy) override;
    void move(int32_t x, int32_t y) override;
    void resize(int32_t width, int32_t height) override;
    void setVariable(const NzFoundation::CzString& name, const NzFoundation::CzString& value) override;
    NzFoundation::CzString getVariable(const NzFoundation::CzString& name) override;
    NzFoundation::CzString writeTempData(const void* bytes, uint32_t length) override;
    platform::movie::MovieHost& movieHost() override { return m_host; }

    // Runs the movie's clock by ms (what timer 100 does with the time passed).
    void advanceMovie(uint32_t ms);
    CuAsProcessor* processor() const { return m_processor; }
    const std::vector<std::string>& tempFiles() const { return m_tempFiles; }
    bool isClosing() const { return m_closing; }

    bool drawScene() override;
    // The back buffer takes the window's size.
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;

protected:
    CuMovieView();
    ~CuMovieView() override;

    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    // Timer 2 of each kind.
    virtual void onHideTimer() = 0;
    // Called after a movie was loaded.
    virtual void onMovieLoaded() {}
    void stopMovie() { m_host.stop(); }
    // Kills both close timers and forgets a close waiting for the first frame.
    void cancelClose();

    CuAsProcessor* m_processor = nullptr;

private:
    // Leaves a call of the view; true when the view was deleted.
    bool leave();
    // Arms timer 100 for the movie's next advance, or kills it while the
    // movie has nothing to do with time.
    void scheduleAdvance();
    // Arms the close asked for before the movie's first frame.
    void armPendingClose();

    platform::movie::MovieHost m_host;
    std::vector<std::string> m_tempFiles;
    uint32_t m_lastTick = 0;
    bool m_advanceArmed = false;
    uint32_t m_advanceDue = 0;
    int m_depth = 0;
    bool m_closing = false;
    bool m_deleteWhenIdle = false;
    // Set by a load, cleared by the first frame drawn after it.
    bool m_firstFramePending = false;
    uint32_t m_pendingCloseMs = 0;
    uint32_t m_pendingCloseTimer = 0; // kCloseTimer or kHideTimer; 0: none
};
