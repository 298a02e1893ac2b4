#pragma once
// The movie host: plays one movie in place of the Flash player. A movie path
// resolves, by its file name (case-insensitive), to a registered native
// stand-in; a descriptor file (what the packages hold at the movie's path) may
// name the stand-in instead ("standin=effect") and give its settings. An
// unknown movie gets an empty stand-in that draws nothing and answers every
// call with an empty value.
//
// Calls into the movie arrive as external-call XML and are answered with the
// returned value's XML. A movie that reports onCreationComplete does so on the
// first advance() after loading; calls made before then are queued (answered
// with nothing) and made, in order, right after it. Calls the movie makes go
// to the IMovieEvents target as request XML.
//
// UI thread only.

#include "platform/gfx/IGfxDevice.h"
#include "platform/movie/MovieStandIn.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::movie {

class MovieCanvas;

class IMovieEvents {
public:
    virtual ~IMovieEvents() = default;
    // A call from the movie, as "<invoke name=...>...</invoke>".
    virtual void onMovieCall(const std::string& requestXml) = 0;
};

class MovieHost {
public:
    using Factory = std::function<std::unique_ptr<MovieStandIn>()>;

    // Registers a stand-in under a movie file name ("HistoryRecords.swf") or a
    // descriptor's stand-in name ("effect"). The built-in ones are always there.
    static void registerStandIn(const std::string& name, Factory factory);
    static bool isRegistered(const std::string& name);
    // The descriptor text of a movie, as the resource packages hold it.
    static std::string makeDescriptor(const std::string& standIn, uint32_t durationMs = 0);

    // Queued calls beyond this many are dropped (and answered with nothing).
    static constexpr size_t kMaxQueuedCalls = 256;

    MovieHost();
    ~MovieHost();
    MovieHost(const MovieHost&) = delete;
    MovieHost& operator=(const MovieHost&) = delete;

    void setEvents(IMovieEvents* events) { m_events = events; }

    // moviePath: the path the program asked for; file: the movie's file on
    // disk (its descriptor), or empty. Replaces a loaded movie.
    void load(const std::string& moviePath, const std::string& file = {});
    void unload();
    bool isLoaded() const { return m_standIn != nullptr; }
    const std::string& moviePath() const { return m_moviePath; }
    // The stand-in's registered name; "" for the empty stand-in.
    const std::string& standInName() const { return m_standInName; }
    MovieStandIn* standIn() const { return m_standIn.get(); }
    bool isReady() const { return m_ready; }
    size_t queuedCalls() const { return m_queue.size(); }

    // A request "<invoke name=...>"; the answer's XML, "" for none.
    std::string callFunction(const std::string& requestXml);
    void advance(uint32_t elapsedMs);
    void stop() { m_stopped = true; }
    bool isStopped() const { return m_stopped; }
    void setSize(int32_t width, int32_t height);
    // Draws the rendition on the device (the caller is inside a scene and
    // holds the device lock); nothing when nothing is loaded.
    void draw(gfx::IGfxDevice& device);
    // True when the rendition differs from the one last drawn: after a load,
    // a resize, a handled pointer message or a change the movie reported (a
    // call that changed what it shows), and all the time while it animates.
    bool needsDraw() const;
    // Milliseconds until the next advance() is needed; 0 while the movie has
    // nothing to do with time (none loaded, stopped, idle). A movie just loaded
    // needs one advance soon: the one that reports its creation.
    uint32_t nextAdvanceMs() const;
    bool mouse(uint32_t msg, int32_t x, int32_t y);
    bool wheel(int32_t x, int32_t y, int32_t delta);
    bool key(uint32_t keyCode);
    bool isTransparent() const { return m_standIn && m_standIn->transparent(); }

    void setVariable(const std::string& name, const std::string& value) { m_variables[name] = value; }
    std::string getVariable(const std::string& name) const;

private:
    friend class MovieStandIn;
    void deliver(const std::string& requestXml);
    std::string answer(const std::string& requestXml);

    IMovieEvents* m_events = nullptr;
    std::unique_ptr<MovieStandIn> m_standIn;
    std::string m_moviePath;
    std::string m_standInName;
    bool m_ready = false;
    bool m_stopped = false;
    bool m_started = false;
    bool m_dirty = false;
    std::deque<std::string> m_queue;
    std::map<std::string, std::string> m_variables;
    std::unique_ptr<MovieCanvas> m_canvas;
    gfx::IGfxDevice* m_canvasDevice = nullptr;
    int32_t m_width = 0, m_height = 0;
};

}
