#pragma once
// The last five rooms in which the player joined a game, newest first, kept
// between runs in "lastGames.xml". Values are escaped when written, so a room
// name with quotes or ampersands cannot break the file.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <deque>
#include <string>

struct CuRecentRoom {
    NzFoundation::CzString gameType; // the game's name
    NzFoundation::CzString roomName;
    NzFoundation::CzString icoPath; // relative to the program folder
    uint32_t roomId = 0;
};

class CuRecentRooms {
public:
    static constexpr size_t kMaxRooms = 5;
    static constexpr const char* kFileName = "lastGames.xml";

    // Complete room elements, at most five; a missing or broken file gives none.
    void load(const std::string& path);
    // False when the file cannot be written.
    bool save(const std::string& path) const;

    // In front, unless the room is already listed; the oldest beyond five goes.
    void add(const CuRecentRoom& room);
    void remove(uint32_t roomId);
    const std::deque<CuRecentRoom>& rooms() const { return m_rooms; }

    // The list for the city map's movie, icons looked up in currentFolder.
    std::u16string buildXml(const std::u16string& currentFolder) const;

private:
    std::deque<CuRecentRoom> m_rooms;
};
