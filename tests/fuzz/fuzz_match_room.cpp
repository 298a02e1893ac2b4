// The match room stand-in's two texts: the room's information file as the
// community server sends it, and the player's card as the lobby writes it.
// Whatever the bytes, every text stays within its cap and is valid UTF-8, and
// the rounds list within its own.

#include "FuzzSupport.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MatchRoomMovie.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    seeds.addText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<matchroom id=\"305\"><name>麻将比赛305号房间</name>"
                  "<info>四人满桌即开赛</info><rounds><round>第一关</round><round>优胜</round></rounds></matchroom>");
    seeds.addText("<match_user><nickName name=\"\" value=\"阿明\" /><matchEquipmentId name=\"\" value=\"3\" />"
                  "<empiricalValue name=\"ZR券：\" value=\"1,200\" /><wealth name=\"筹码：\" value=\"5,000\" />"
                  "<match_state name=\"\" value=\"第二关参赛权\" /></match_user>");
    seeds.addTextTokens({"<matchroom ", "<round>", "</round>", "<rounds>", "<match_user>", "value=\"", "&#", "<![CDATA["});
    fuzz::addSeeds(argc, argv, "fuzz_match_room", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using platform::movie::MatchRoomMovie;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto bounded = [](const std::string& s, size_t cap) {
        return s.size() <= cap && NzFoundation::wellFormedUtf8(s) == s;
    };
    MatchRoomMovie::RoomInfo info;
    MatchRoomMovie::readRoomInfo(text, info);
    if (!bounded(info.name, MatchRoomMovie::kMaxText) || !bounded(info.info, MatchRoomMovie::kMaxInfoText)
        || info.rounds.size() > MatchRoomMovie::kMaxRounds)
        __builtin_trap();
    for (const std::string& round : info.rounds)
        if (!bounded(round, MatchRoomMovie::kMaxText))
            __builtin_trap();
    MatchRoomMovie::Player player;
    MatchRoomMovie::readPlayer(text, player);
    if (!bounded(player.nickname, MatchRoomMovie::kMaxText) || !bounded(player.stageText, MatchRoomMovie::kMaxText)
        || player.stage < 0 || player.stage > 1000)
        __builtin_trap();
    (void)MatchRoomMovie::roundsReached(player.stage);
    return 0;
}
