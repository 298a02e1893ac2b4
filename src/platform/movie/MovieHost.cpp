#include "platform/movie/MovieHost.h"

#include "platform/movie/BannerMovie.h"
#include "platform/movie/BulletinBarMovie.h"
#include "platform/movie/CaptionEffectMovie.h"
#include "platform/movie/ClockMovie.h"
#include "platform/movie/DiceMovie.h"
#include "platform/movie/EffectMovie.h"
#include "platform/movie/MatchRoomMovie.h"
#include "platform/movie/MiniGameMovie.h"
#include "platform/movie/MovieCanvas.h"
#include "platform/movie/MovieXml.h"
#include "platform/movie/RecordTableMovie.h"
#include "platform/movie/CityMapMovie.h"
#include "platform/movie/SideBarMovie.h"
#include "platform/movie/SlangMovie.h"
#include "platform/movie/SlotsLotteryMovie.h"
#include "platform/movie/TableEffectMovie.h"
#include "platform/movie/UserInfoMovie.h"

#include <algorithm>
#include <fstream>

namespace platform::movie {

namespace {

std::string lower(std::string s)
{
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::map<std::string, MovieHost::Factory>& registry()
{
    // Built on first use, so a registration made during static initialisation finds the table
    // ready. Keys must be in lower case, since each lookup lowers the name it is given.
    static std::map<std::string, MovieHost::Factory> table = [] {
        std::map<std::string, MovieHost::Factory> t;
        t["historyrecords.swf"] = [] { return std::make_unique<RecordTableMovie>(RecordTableMovie::Kind::History); };
        t["zrsetresult.swf"] = [] { return std::make_unique<RecordTableMovie>(RecordTableMovie::Kind::SetResult); };
        // A key without an extension is mainly reached through a descriptor's "standin" line, as
        // load() looks for the movie's file name first.
        t["effect"] = [] { return std::make_unique<EffectMovie>(); };
        t["dice"] = [] { return std::make_unique<DiceMovie>(); };
        t["caption"] = [] { return std::make_unique<CaptionEffectMovie>(); };
        t["slang.swf"] = [] { return std::make_unique<SlangMovie>(); };
        t["clock.swf"] = [] { return std::make_unique<ClockMovie>(); };
        t["sidebar.swf"] = [] { return std::make_unique<SideBarMovie>(); };
        t["bulletinbar.swf"] = [] { return std::make_unique<BulletinBarMovie>(); };
        t["citymaprich.swf"] = [] { return std::make_unique<CityMapMovie>(); };
        t["matchroom.swf"] = [] { return std::make_unique<MatchRoomMovie>(); };
        t["slotslottery.swf"] = [] { return std::make_unique<SlotsLotteryMovie>(); };
        t["banner_bottom.swf"] = [] { return std::make_unique<BannerMovie>(); };
        t["userinfo.swf"] = [] { return std::make_unique<UserInfoMovie>(); };
        t["matchinggame.swf"] = [] { return std::make_unique<MiniGameMovie>("翻牌配对", true); };
        t["backuppinball.swf"] = [] { return std::make_unique<MiniGameMovie>("弹珠球", false); };
        t["soccerwithranks.swf"] = [] { return std::make_unique<MiniGameMovie>("五人足球", false); };
        t["twin.swf"] = [] { return std::make_unique<MiniGameMovie>("找双胞胎", false); };
        t["linkit.swf"] = [] { return std::make_unique<MiniGameMovie>("连连看", false); };
        using Effect = TableEffectMovie::Kind;
        t["load_bomb.swf"] = [] { return std::make_unique<TableEffectMovie>(Effect::Bomb); };
        t["lord_rocket.swf"] = [] { return std::make_unique<TableEffectMovie>(Effect::Rocket); };
        t["diz.swf"] = [] { return std::make_unique<TableEffectMovie>(Effect::LandlordWins); };
        t["nongmin.swf"] = [] { return std::make_unique<TableEffectMovie>(Effect::PeasantsWin); };
        return t;
    }();
    return table;
}

std::string fileNameOf(const std::string& path)
{
    // Either slash ends the directory part; a path without one is returned whole.
    size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// "key=value" lines after the first line "atrium-movie"; anything else is no descriptor.
std::map<std::string, std::string> readDescriptor(const std::string& file)
{
    // An empty result stands for no file, an unreadable one or a wrong first line. At most 64
    // lines are read after the first. The first "=" splits a line, so "a=b=c" gives key "a" with
    // "b=c"; a repeated key keeps its last value, and lines with no key are ignored.
    std::map<std::string, std::string> out;
    if (file.empty())
        return out;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line) || line.rfind("atrium-movie", 0) != 0)
        return out;
    for (int n = 0; n < 64 && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos && eq > 0)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

}

void MovieStandIn::raise(const std::string& name, const MovieArgs& args)
{
    if (m_host)
        m_host->deliver(invokeXml(name, args));
}

void MovieStandIn::changed()
{
    if (m_host)
        m_host->m_dirty = true;
}

void MovieHost::registerStandIn(const std::string& name, Factory factory)
{
    registry()[lower(name)] = std::move(factory);
}

bool MovieHost::isRegistered(const std::string& name) { return registry().count(lower(name)) != 0; }

std::string MovieHost::makeDescriptor(const std::string& standIn, uint32_t durationMs)
{
    // Written in the form readDescriptor() takes. A duration of 0 writes no line, so the setting
    // is absent rather than zero.
    std::string out = "atrium-movie\nstandin=" + standIn + "\n";
    if (durationMs)
        out += "duration=" + std::to_string(durationMs) + "\n";
    return out;
}

MovieHost::MovieHost() = default;
MovieHost::~MovieHost() = default;

void MovieHost::load(const std::string& moviePath, const std::string& file)
{
    // The former movie goes first, with its queue and start state, so none of it carries over into
    // the new one.
    unload();
    m_moviePath = moviePath;
    std::map<std::string, std::string> settings = readDescriptor(file);
    // emplace does not overwrite, so a "path" line in the descriptor wins over this one.
    settings.emplace("path", moviePath); // as the program asked for it
    std::string key = lower(fileNameOf(moviePath));
    auto& table = registry();
    auto it = table.find(key);
    // The file name has precedence; the descriptor's "standin" counts only when the name is not
    // registered.
    if (it == table.end() && settings.count("standin"))
        it = table.find(lower(settings["standin"]));
    if (it != table.end()) {
        m_standInName = it->first;
        m_standIn = it->second();
    }
    if (!m_standIn)
        m_standIn = std::make_unique<MovieStandIn>(); // the empty stand-in
    // Set before configure() and setSize(), so that a changed() or raise() from within them
    // reaches this host.
    m_standIn->m_host = this;
    m_standIn->configure(settings);
    m_standIn->setSize(m_width, m_height);
    m_dirty = true;
}

void MovieHost::unload()
{
    // Dirty only if something was loaded, so needsDraw() asks for one more draw after the movie is
    // gone.
    m_dirty = m_standIn != nullptr; // what it showed must go
    m_standIn.reset();
    m_standInName.clear();
    m_moviePath.clear();
    m_queue.clear();
    m_ready = m_started = m_stopped = false;
}

std::string MovieHost::answer(const std::string& requestXml)
{
    std::string name;
    MovieArgs args;
    // A request that cannot be parsed gets the same empty answer as a call without a result.
    if (!m_standIn || !parseInvoke(requestXml, name, args))
        return {};
    // The stand-in says changed() when the call altered what it shows.
    MovieValue result = m_standIn->call(name, args);
    return result.isEmpty() ? std::string() : valueToXml(result);
}

std::string MovieHost::callFunction(const std::string& requestXml)
{
    if (!m_standIn)
        return {};
    if (m_standIn->reportsCreation() && !m_ready) {
        if (m_queue.size() < kMaxQueuedCalls)
            m_queue.push_back(requestXml);
        return {};
    }
    return answer(requestXml);
}

void MovieHost::advance(uint32_t elapsedMs)
{
    if (!m_standIn || m_stopped)
        return;
    if (!m_started) {
        m_started = true;
        if (m_standIn->reportsCreation()) {
            // Set before the queue is emptied, so a call that arrives meanwhile is answered
            // directly instead of being queued again.
            m_ready = true;
            // The program's earlier calls first, in order, then the report.
            while (!m_queue.empty() && m_standIn) {
                // Taken out of the queue before it is answered, because the answer may lead to
                // unload(), which clears the queue. The loop tests m_standIn for the same reason.
                std::string request = std::move(m_queue.front());
                m_queue.pop_front();
                answer(request);
            }
            deliver(invokeXml("onCreationComplete", {}));
        }
        return;
    }
    m_standIn->advance(elapsedMs);
}

void MovieHost::setSize(int32_t width, int32_t height)
{
    if (width != m_width || height != m_height)
        m_dirty = true;
    m_width = width;
    m_height = height;
    if (m_standIn)
        m_standIn->setSize(width, height);
}

bool MovieHost::needsDraw() const
{
    return m_dirty || (m_standIn && !m_stopped && m_standIn->animating());
}

uint32_t MovieHost::nextAdvanceMs() const
{
    if (!m_standIn || m_stopped)
        return 0;
    if (!m_started)
        return 1;
    return m_standIn->nextAdvanceMs();
}

void MovieHost::draw(gfx::IGfxDevice& device)
{
    // Cleared before drawing, so a changed() raised during the draw is kept for the next one.
    m_dirty = false;
    if (!m_standIn)
        return;
    // A canvas holds its sprite and fonts for one device, so another device needs a new canvas;
    // the same one keeps its fonts between draws.
    if (!m_canvas || m_canvasDevice != &device) {
        m_canvas = std::make_unique<MovieCanvas>(device);
        m_canvasDevice = &device;
    }
    m_canvas->begin(m_width, m_height);
    m_standIn->draw(*m_canvas);
    m_canvas->end();
}

bool MovieHost::mouse(uint32_t msg, int32_t x, int32_t y)
{
    bool handled = m_standIn && !m_stopped && m_standIn->mouse(msg, x, y);
    if (handled)
        m_dirty = true;
    return handled;
}

bool MovieHost::wheel(int32_t x, int32_t y, int32_t delta)
{
    bool handled = m_standIn && !m_stopped && m_standIn->wheel(x, y, delta);
    if (handled)
        m_dirty = true;
    return handled;
}

bool MovieHost::key(uint32_t keyCode)
{
    bool handled = m_standIn && !m_stopped && m_standIn->key(keyCode);
    if (handled)
        m_dirty = true;
    return handled;
}

std::string MovieHost::getVariable(const std::string& name) const
{
    auto it = m_variables.find(name);
    // An unknown name and a variable holding an empty text look the same to the caller.
    return it == m_variables.end() ? std::string() : it->second;
}

void MovieHost::deliver(const std::string& requestXml)
{
    // Runs the receiver synchronously, so it may call back into this host before returning. With
    // no receiver set, the call is lost.
    if (m_events)
        m_events->onMovieCall(requestXml);
}

}
