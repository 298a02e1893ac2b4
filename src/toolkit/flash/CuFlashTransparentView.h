#pragma once
// The transparent Flash view: plays an effect movie over the owner's view.
// Its window is a child of the owner put on top of the owner's children; its
// movie is drawn on a fully transparent background and its device is composed
// with its alpha, so the owner's picture shows through wherever the movie
// draws nothing. Its movie's calls go nowhere. loadMovie shows the view on top
// and cancels both close timers; timer 2 stops the movie and hides the view.

#include "toolkit/flash/CuMovieView.h"

class CuFlashTransparentView : public CuMovieView {
public:
    CuFlashTransparentView();

    platform::gfx::Color getClearColor() override { return 0x00000000; }
    platform::gfx::PresentParameters& getPresentParameters(platform::gfx::PresentParameters& out) override;

protected:
    ~CuFlashTransparentView() override;
    void onMovieCall(const std::string&) override {}
    void onHideTimer() override;
    void onMovieLoaded() override;
};
