#pragma once
// Stand-in of the match room page "MatchRoom.swf": the player's match card
// (nickname, stage, coupons and chips, from "setData"), the five rounds of
// the match with those the player has reached lit, the room's information
// file (fetched from the community server at the address "setURL" gives),
// and three buttons: "获取参赛权" calls "onSetingMatch", "进入比赛"
// "onEnterMatch" and "离开" "onExit". "reset" forgets the player's data.
//
// Both XML texts are read with their sizes capped; one that does not parse
// leaves its part empty.

#include "platform/gfx/GfxTypes.h"
#include "platform/movie/MovieButtons.h"
#include "platform/movie/MovieStandIn.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::web {
class PageFetch;
}

namespace platform::movie {

class MatchRoomMovie : public MovieStandIn {
public:
    static constexpr size_t kMaxText = 256;
    static constexpr size_t kMaxInfoText = 2048;
    static constexpr size_t kMaxRounds = 8;
    static constexpr int32_t kRounds = 5;
    static constexpr gfx::Color kGround = 0xFF1E4D3A;
    static constexpr gfx::Color kBar = 0xFF143426;
    static constexpr gfx::Color kCard = 0xFFF4F1E8;
    static constexpr gfx::Color kLampOn = 0xFFE8B830;
    static constexpr gfx::Color kLampOff = 0xFF5A6B62;

    struct Field {
        std::string name;
        std::string value;
    };
    // What "setData" gave ("match_user").
    struct Player {
        bool present = false;
        std::string nickname;
        int32_t stage = 0;
        Field coupons, wealth;
        std::string stageText;
    };
    // The room's information file ("matchroom").
    struct RoomInfo {
        bool present = false;
        std::string id, name, info;
        std::vector<std::string> rounds;
    };

    MatchRoomMovie();
    ~MatchRoomMovie() override;

    bool reportsCreation() const override { return true; }
    MovieValue call(const std::string& name, const MovieArgs& args) override;
    void advance(uint32_t elapsedMs) override;
    uint32_t nextAdvanceMs() const override;
    void draw(MovieCanvas& canvas) override;
    bool mouse(uint32_t msg, int32_t x, int32_t y) override;

    // The decoders (also for tests and the fuzzer): false and an empty record
    // when the text does not parse.
    static bool readPlayer(const std::string& xml, Player& out);
    static bool readRoomInfo(const std::string& xml, RoomInfo& out);
    // Rounds the player has reached (lit lamps) at a stage: the right to play
    // round n is stage 2n - 1, knocked out of it 2n, the winner 9.
    static int32_t roundsReached(int32_t stage);

    const Player& player() const { return m_player; }
    const RoomInfo& roomInfo() const { return m_info; }
    const std::string& infoUrl() const { return m_url; }
    // The buttons where they are drawn at the current size.
    const MovieButtons& buttons();
    gfx::Rect lampRect(int32_t round) const;

private:
    void layout();

    Player m_player;
    RoomInfo m_info;
    std::string m_url;
    std::unique_ptr<web::PageFetch> m_fetch;
    MovieButtons m_buttons;
    int32_t m_laidOutWidth = -1, m_laidOutHeight = -1;
};

}
