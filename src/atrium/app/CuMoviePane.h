#pragma once
// A lobby pane that hosts one movie filling it: the movie is made with the
// pane as its processor, the pane erases nothing (the movie covers it) and
// the movie goes with the pane's window.
//
// UI thread only.

#include "atrium/app/CuControlView.h"
#include "toolkit/flash/CuAsProcessor.h"

class IuFlashView;

class CuMoviePane : public CuControlView, public CuAsProcessor {
public:
    ~CuMoviePane() override;
    IuFlashView* movieView() const { return m_movie; }

protected:
    // The movie at rect of the pane (made once the pane's window exists).
    bool createMovie(const platform::window::WindowRect& rect, const char16_t* path);
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

    IuFlashView* m_movie = nullptr;
};
