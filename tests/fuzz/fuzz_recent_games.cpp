// "lastGames.xml": whatever the file holds, loading keeps at most five
// rooms, and what is saved loads back to the same rooms.

#include "atrium/core/CuRecentRooms.h"

#include "FuzzSupport.h"

#include <string>

namespace {
// Puts each input through a file: one CuRecentRooms loads it and saves it, a second loads the
// result, and a trap marks too many rooms or a difference between the two. The folder is set once
// at start-up and shared by the runs, each overwriting the file.
std::string g_folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::quietLogs();
    g_folder = fuzz::scratchFolder("fuzz_recent_games");
    const std::string seed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n"
                             "\t<room game_type=\"g\" room_name=\"n&amp;\" room_id=\"1001\" ico_path=\"i\"/>\n</root>";
    fuzz::Seeds seeds;
    seeds.add(fuzz::Bytes(seed.begin(), seed.end()));
    fuzz::addSeeds(argc, argv, "fuzz_recent_games", seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = g_folder + "/lastGames.xml";
    fuzz::writeFile(path, std::vector<uint8_t>(data, data + size));
    CuRecentRooms rooms;
    rooms.load(path);
    if (rooms.rooms().size() > CuRecentRooms::kMaxRooms)
        __builtin_trap();
    rooms.buildXml(u"/x");
    // Saving replaces the input at the same path, so the second load reads only what was saved. A
    // failed save leaves nothing to compare.
    if (!rooms.save(path))
        return 0;
    CuRecentRooms again;
    again.load(path);
    if (again.rooms().size() != rooms.rooms().size())
        __builtin_trap();
    // Equal sizes, checked just above, keep the index inside both lists.
    for (size_t i = 0; i < rooms.rooms().size(); ++i)
        if (!(again.rooms()[i].roomName == rooms.rooms()[i].roomName) ||
            again.rooms()[i].roomId != rooms.rooms()[i].roomId)
            __builtin_trap();
    return 0;
}
