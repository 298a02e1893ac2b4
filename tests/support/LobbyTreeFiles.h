#pragma once
// A small location tree as the lobby, lobbyd, gamed and chatd load it: family 1
// > landlord zone 10 (game service 1) > room 1001 (two tables of three chairs:
// tables 10010000 and 10010004, chairs 10010001-3 and 10010005-7) and room
// 1002, which holds one user.

#include "TempFolder.h"

#include <string>

namespace testsupport {

inline const char* lobbyTreeMainFile()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<config><locations>
  <location attribute="POKER" name="扑克" ids="1" count="1">
    <location attribute="zone" name="斗地主" ids="10" count="1" serviceType="1">
      <location attribute="room" name="一区" ids="1001" count="1" limit="400">
        <location url="LocationCfg\room_lord.xml" ids="1001" count="1"/>
      </location>
      <location attribute="room" name="小房" ids="1002" count="1" limit="1"/>
    </location>
  </location>
</locations></config>)";
}

inline const char* lobbyTreeRoomFile()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<config><locations>
  <location attribute="table" name="桌" count="2"><location attribute="chair" capacity="1" count="3"/></location>
</locations></config>)";
}

// Writes both files into the folder; returns the path of "LocationCfg/locations.xml".
inline std::string writeLobbyTree(const TempFolder& folder)
{
    folder.write("LocationCfg/room_lord.xml", lobbyTreeRoomFile());
    return folder.write("LocationCfg/locations.xml", lobbyTreeMainFile());
}

}
