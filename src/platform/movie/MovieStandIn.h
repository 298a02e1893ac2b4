#pragma once
// A native stand-in for one movie. It answers the calls the programs make
// into the movie (synchronously, with a return value), raises the calls the
// programs expect back (raise() builds the external-call XML a real movie
// would send and hands it to the host), and draws a plain rendition.
//
// The host owns its stand-in; UI thread only.

#include "platform/movie/MovieValue.h"

#include <cstdint>
#include <map>
#include <string>

namespace platform::movie {

class MovieCanvas;
class MovieHost;

class MovieStandIn {
public:
    virtual ~MovieStandIn() = default;

    // Settings from the movie's descriptor ("duration" and the like).
    virtual void configure(const std::map<std::string, std::string>&) {}
    // True when the movie reports onCreationComplete once it runs; calls made
    // before then are queued by the host. Movies that take no calls say false.
    virtual bool reportsCreation() const { return false; }
    // A call that changes what the movie shows says changed().
    virtual MovieValue call(const std::string& /*name*/, const MovieArgs& /*args*/) { return {}; }
    virtual void advance(uint32_t /*elapsedMs*/) {}
    virtual void draw(MovieCanvas& /*canvas*/) {}
    // Pointer messages of the window layer (MsgLButtonDown...), movie pixels.
    virtual bool mouse(uint32_t /*msg*/, int32_t /*x*/, int32_t /*y*/) { return false; }
    // The wheel turned over (x, y): delta in steps of 120, positive away from the player.
    virtual bool wheel(int32_t /*x*/, int32_t /*y*/, int32_t /*delta*/) { return false; }
    // A key pressed while the movie's window has the keyboard (a window::Key).
    virtual bool key(uint32_t /*keyCode*/) { return false; }
    // Drawn over what lies beneath (its clear colour is fully transparent).
    virtual bool transparent() const { return false; }
    // A movie with an end (an effect) has played it.
    virtual bool finished() const { return false; }
    // True while the rendition changes by itself with every advance; other
    // changes are reported with changed(), so an idle movie is not redrawn.
    virtual bool animating() const { return false; }
    // Milliseconds until the movie next needs an advance (at least 1); 0 while
    // nothing in it moves with time, so its host can stop its clock. Animating
    // movies step at kFrameMs; a movie that counts time without animating
    // (a clock) says when its next change falls due.
    static constexpr uint32_t kFrameMs = 50;
    virtual uint32_t nextAdvanceMs() const { return animating() ? kFrameMs : 0; }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    void setSize(int32_t width, int32_t height)
    {
        m_width = width;
        m_height = height;
    }

protected:
    // Sends a call to the program as the movie's external-call XML.
    void raise(const std::string& name, const MovieArgs& args = {});
    // What the movie shows has changed: it is drawn once more.
    void changed();

private:
    friend class MovieHost;
    MovieHost* m_host = nullptr;
    int32_t m_width = 0, m_height = 0;
};

}
