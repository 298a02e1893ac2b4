#pragma once
// The plain configuration files beside the packages: "AtriumConfig.xml" (the
// lobby server and chat server on loopback), the location tree
// "LocationCfg/locations.xml" with one room file per game, and the
// "update.xml" version files of the program folder, "LocationCfg" and
// "updater", which carry the suite's version so that a fresh install is up to
// date ("LocationCfg"'s also lists its files with their sizes and SHA-256, so
// the folder can be handed out by lobbyd as a release), and the updater's
// server file "updater/srvconfig.xml" naming that release on the community
// web service. The lobby and lobbyd read the same location files.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct GameRooms {
    const char* game;        // gamed's name of the game
    const char* client;      // the client program
    const char* family;      // "POKER", "MJ" or "Dice"
    const char* name;        // shown in the city map
    int serviceType;         // lobbyd finds the game server by this number
    uint32_t chairs;         // per table
    std::vector<uint32_t> rooms;
    const char* roomFile = nullptr; // the rooms' file "room_<roomFile>.xml"; null: the game's
    uint32_t tables = 96;           // per room
};

// The games and their rooms, in city-map order.
const std::vector<GameRooms>& gameRooms();
// Tables per room (the 3D room shows this many).
inline constexpr uint32_t kTablesPerRoom = 96;
inline constexpr uint32_t kRoomLimit = 400;
// The mahjong match rooms (a match page instead of the 3D room) and their tables.
inline constexpr uint32_t kMatchTables = 16;

bool writeConfigFiles(const std::string& folder, std::string* error);

}
