#include "MovieAssets.h"
#include "ToneSynth.h"

#include "platform/movie/MovieHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

namespace {
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

struct Effect {
    const char* path;
    const char* standIn;
    uint32_t durationMs;
};
// The table animations of the card games: played once, no calls in or out.
const Effect kEffects[] = {
    {"/flash/load_bomb.swf", "load_bomb.swf", 2000},
    {"/flash/lord_rocket.swf", "lord_rocket.swf", 2500},
    {"/flash/diz.swf", "diz.swf", 3000},
    {"/flash/nongmin.swf", "nongmin.swf", 3000},
};
}

void addMovieAssets(platform::storage::CompoundWriter& package)
{
    using platform::movie::MovieHost;
    package.addStream(kHistoryRecordsMovie, bytesOf(MovieHost::makeDescriptor("HistoryRecords.swf")));
    package.addStream(kSetResultMovie, bytesOf(MovieHost::makeDescriptor("ZRSetResult.swf")));
    package.addStream(kClockMovie, bytesOf(MovieHost::makeDescriptor("clock.swf")));
    package.addStream(kSideBarMovie, bytesOf(MovieHost::makeDescriptor("sideBar.swf")));
    package.addStream(kBulletinBarMovie, bytesOf(MovieHost::makeDescriptor("BulletinBar.swf")));
    package.addStream(kRoomBulletinBarMovie, bytesOf(MovieHost::makeDescriptor("BulletinBar.swf")));
    package.addStream(kCityMapMovie, bytesOf(MovieHost::makeDescriptor("CityMapRich.swf")));
    package.addStream(kHallSideBarMovie, bytesOf(MovieHost::makeDescriptor("SideBar.swf")));
    // Two bright rising notes (a wave file: the mixer reads a sound by its content).
    package.addStream(kShortMsgTipSound, synthesizeWave({{880, 880, 90, Waveform::Sine, 0.3f},
                                                         {1320, 1320, 160, Waveform::Sine, 0.7f}}));
    // The lobby's periphery: match room, exit lottery and its machine, banner,
    // personal information and the games square's mini games.
    for (const char* path : {"/MatchRoom/MatchRoom.swf", "/HallRes/SlotsLottery.swf", "/HallRes/SlotsMachine.swf",
                             "/HallRes/banner_bottom.swf", "/HallRes/UserInfo.swf", "/HallRes/backuppinball.swf",
                             "/HallRes/MatchingGame.swf", "/HallRes/soccerWithRanks.swf", "/HallRes/twin.swf",
                             "/HallRes/linkit.swf"}) {
        const std::string p(path);
        package.addStream(path, bytesOf(MovieHost::makeDescriptor(p.substr(p.find_last_of('/') + 1))));
    }
    for (const Effect& e : kEffects)
        package.addStream(e.path, bytesOf(MovieHost::makeDescriptor(e.standIn, e.durationMs)));
}

}
