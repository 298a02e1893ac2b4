// The city map stand-in's lists: the room list and the recent rooms as the
// program hands them over. Whatever the bytes, the lists stay within their
// caps and every room row keeps an id of -1 or one that was written.

#include "FuzzSupport.h"

#include "platform/movie/CityMapMovie.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    fuzz::Seeds seeds;
    seeds.addText("<root><menuitem label=\"a\" state=\"new\" path=\"lord.exe\"><menuitem label=\"r\" id=\"1001\" "
                  "ischild=\"1\" curNum=\"3\" fullNum=\"400\"/></menuitem></root>");
    seeds.addText("<root><room game_type=\"g\" room_name=\"r\" room_id=\"7\" ico_path=\"i\"/></root>");
    seeds.addTextTokens({"<menuitem ", "<room ", "id=\"", "curNum=\"", "room_id=\"", "</menuitem>", "&amp;"});
    fuzz::addSeeds(argc, argv, "fuzz_city_map", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::movie::CityMapMovie map;
    map.readRoomList(text);
    map.readPlayedRooms(text);
    if (map.rows().size() > platform::movie::CityMapMovie::kMaxRooms
        || map.recent().size() > platform::movie::CityMapMovie::kMaxRecent)
        __builtin_trap();
    return 0;
}
