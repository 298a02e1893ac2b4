#pragma once
// The advertising strip of the 3D room's control bar: a 218 x 49 pane that
// shows the movie "HallRes/banner_bottom.swf" and takes none of its calls.
// The control bar sizes and places it with getWidth() and getHeight().
//
// UI thread only.

#include "atrium/app/CuMoviePane.h"

class CuBannerView : public CuMoviePane {
public:
    static constexpr const char16_t* kMovie = u"HallRes/banner_bottom.swf";
    static constexpr int32_t getWidth() { return 218; }
    static constexpr int32_t getHeight() { return 49; }

    // The pane as a child of parent at (x, y).
    bool create(platform::window::Window& parent, int32_t x, int32_t y);
};
