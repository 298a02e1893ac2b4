#pragma once
// A view that plays one movie from the resource packages on the movie host
// (platform/movie) and passes calls both ways through the external-call XML.
// Two kinds: the windowed view (createFlexView; the movie's calls reach the
// view's CuAsProcessor) and the transparent view (createFlashTransparentView;
// drawn over what lies beneath, takes no movie calls).
//
// Make one with its factory, then create(), usually with an empty rectangle,
// move(), resize() and loadMovie(). End it with destroy(), or closeAfter()
// with destroy true, after which the view deletes itself. Never delete it.
//
// Temporary files: a view deletes the files written for it (its movie, "PMI",
// and its data files, "ZR") when it goes, and only those.
//
// UI thread only.

#include "foundation/core/CzString.h"
#include "platform/window/WindowMessages.h"
#include "toolkit/flash/CuPrimitiveArg.h"

#include <cstdint>

class CuAsProcessor;

namespace platform::movie {
class MovieHost;
}
namespace platform::window {
class Window;
}

class IuFlashView {
public:
    // The picture changed; the view repaints.
    virtual void invalidateRect(const platform::window::WindowRect* rect, bool erase) = 0;
    virtual void invalidateRgn(bool erase) = 0;
    // Destroys the window if it still exists and deletes the view.
    virtual void destroy() = 0;
    // A child of parent over rect. movie: a movie file to play at once, or null.
    virtual bool create(platform::window::Window* parent, const platform::window::WindowRect& rect,
                        CuAsProcessor* processor, const NzFoundation::CzString* movie = nullptr) = 0;
    virtual platform::window::Window* getWindow() = 0;
    // Calls a function of the movie; its answer, or an empty value.
    virtual CuPrimitiveArg callFunction(const NzFoundation::CzString& name, const CuArgumentList& args) = 0;
    // Plays the movie at a package path; false when the path is in no package.
    virtual bool loadMovie(const NzFoundation::CzString& path) = 0;
    // After ms: destroy true ends the view (timer 1); false stops the movie
    // and hides the window, or moves a hidden one out of sight (timer 2).
    virtual void closeAfter(uint32_t ms, bool destroy) = 0;
    virtual void move(int32_t x, int32_t y) = 0;
    virtual void resize(int32_t width, int32_t height) = 0;
    virtual void setVariable(const NzFoundation::CzString& name, const NzFoundation::CzString& value) = 0;
    virtual NzFoundation::CzString getVariable(const NzFoundation::CzString& name) = 0;

    // Writes data for the movie into a new temporary file ("ZR") owned by the
    // view; its path, or empty when nothing could be written.
    virtual NzFoundation::CzString writeTempData(const void* bytes, uint32_t length) = 0;
    // The player, for owners that step or inspect the movie.
    virtual platform::movie::MovieHost& movieHost() = 0;

protected:
    virtual ~IuFlashView() = default;
};

// New views, not yet created.
IuFlashView* createFlexView();
IuFlashView* createFlashTransparentView();
// Kept for the mahjong client's start: every display here is true colour.
bool forceTrueColorDisplay();
// The exit paths: deletes every temporary file the package manager wrote.
void deleteResourceTempFiles();
