/*
 * Finds the game of a room, resolves its client program on disk and has the lobby core launch it
 * with the player's login name, the launch parameter and the seat's data.
 */
#include "atrium/app/GameClientStart.h"

#include "atrium/app/CMainFrame.h"
#include "atrium/app/GameClientPath.h"
#include "atrium/core/CuLobbyCore.h"
#include "foundation/core/Utf8.h"

bool startGameClientFor(CMainFrame& frame, uint32_t roomId, uint32_t chairId, uint8_t seat, uint32_t serverAddress,
                        uint16_t port, const NzFoundation::CzString& ticket)
{
    CuHallContext& hall = frame.core().hall();
    CuGameRecord* game = hall.gameList.findGameByRoom(roomId);
    // A room without a game and a client that is not found both end as an empty path.
    const std::string program =
        game ? findGameClient(NzFoundation::utf16ToUtf8(game->clientPath.text()), frame.programFolder()) : std::string();
    if (program.empty())
        return false;
    // If the own record is not found, the login name stays empty and the launch still goes ahead.
    CgUser own;
    std::string loginName;
    if (hall.users.getUser(hall.ownUserId, own))
        loginName = NzFoundation::utf16ToUtf8(own.data.str0.text());
    const std::string launch = NzFoundation::utf16ToUtf8(hall.getParam(u"", u"").text());
    return frame.core().launchGame(program, gameClientParameter(loginName, launch), serverAddress, port, chairId, seat,
                                   ticket);
}
