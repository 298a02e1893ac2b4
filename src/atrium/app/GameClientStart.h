#pragma once
// Starts the game client of a room's game for the chair the lobby server gave
// (a client still running for this lobby gets the seat instead), passing the
// player's login name and the launch parameter, the game server and the seat
// ticket. The 3D room and the match room both seat players this way.

#include "foundation/core/CzString.h"

#include <cstdint>

class CMainFrame;

// seat: the chair's index at its table, 255 for a chair of no known table.
// False when the room's game has no client program here or it cannot start.
bool startGameClientFor(CMainFrame& frame, uint32_t roomId, uint32_t chairId, uint8_t seat, uint32_t serverAddress,
                        uint16_t port, const NzFoundation::CzString& ticket);
