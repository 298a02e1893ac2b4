#pragma once
// The games the lobby offers, read from the location file: for every zone its
// client program, the family it is listed under and its rooms with the 3D
// settings of their tables. The city map's game menu is built from it.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CuRoomConfig {
    uint8_t tableModel = 1;
    uint8_t chairModel = 1;
    uint8_t floorModel = 1;
    uint8_t chairCount = 4;
    NzFoundation::CzString name;
    uint32_t curNum = 0; // users in the room, as the server last reported
    uint32_t fullNum = 400;
};

struct CuGameRecord {
    enum State : uint32_t { UpToDate = 0, NotChecked = 1, NotInstalled = 2 };

    NzFoundation::CzString clientPath; // relative to the program folder
    NzFoundation::CzString name;
    NzFoundation::CzString family; // "MJ", "POKER" or "Dice"
    uint32_t state = NotChecked;
    std::map<uint32_t, CuRoomConfig> rooms;
};

class CuGameList {
public:
    // Reads every zone of the location file; room files are taken from
    // baseFolder (or the current folder) as in the location tree. A missing
    // file leaves the list empty.
    void load(const char* path, const std::string& baseFolder = std::string());
    // The room file's table settings, else the defaults.
    static CuRoomConfig readRoomConfig(const std::string& path, const NzFoundation::CzString& name);

    std::vector<CuGameRecord>& games() { return m_games; }
    const std::vector<CuGameRecord>& games() const { return m_games; }
    // The first game whose rooms hold the id, or null.
    CuGameRecord* findGameByRoom(uint32_t roomId);
    static const CuRoomConfig* roomConfig(const CuGameRecord& game, uint32_t roomId);

    // "<root>\n\t<menuitem ...>...</menuitem>\n\t</root>" for the games of a
    // family; icons are looked up in currentFolder.
    std::u16string buildGameMenuXml(const std::u16string& family, const std::u16string& currentFolder) const;

private:
    std::vector<CuGameRecord> m_games;
};
