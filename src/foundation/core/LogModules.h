#pragma once
// The log categories of the modules, by name: an area, and a module within it,
// so a filter rule can pass one module, one area or a run of modules. The
// messaging modules keep the pairs of their own, which other programs' log
// filters already name: (3, 51) and (3, 52) for sockets, (4, 73) pipes,
// (4, 74) channels and (4, 75) frames.

#include "foundation/core/CzLog.h"

namespace NzFoundation {

enum class LogArea : int32_t {
    Foundation = 10,
    Toolkit = 20,
    Lobby = 30,
    LobbyRoom = 31,
    CardGame = 40,
    Mahjong = 50,
    Servers = 60,
};

enum class LogModule : int32_t {
    // Foundation
    Xml = 1,
    Files,
    // Toolkit
    FrameLoop = 1,
    Device,
    Packages,
    TextureStore,
    Camera,
    DialogResources,
    Dialogs,
    BitmapDialogs,
    PageView,
    MovieView,
    ChatView,
    MoviePopups,
    // Lobby
    GameLaunch = 1,
    HttpForms,
    Locations,
    Requests,
    MessageThread,
    CommandHandlers,
    MainFrame,
    ViewStack,
    CityMap,
    MatchRoom,
    LobbyCore,
    // Lobby room
    RoomModels = 1,
    TableSets,
    RoomInput,
    MiniMap,
    RoomView,
    Occupancy,
    // Card games
    TableConnection = 1,
    LordTable,
    PigTable,
    CrestTable,
    DiceTable,
    // Mahjong
    GameContext = 1,
    MahjongRequests,
    MahjongThread,
    JoinHandlers,
    StartHandlers,
    PlayHandlers,
    ResultHandlers,
    TilesInHand,
    TilesOfRivals,
    TilesOnTable,
    ClientCore,
    MahjongFrame,
    TableView,
    TableDialogs,
    ControlBar,
    StartDialog,
    RivalPanels,
    // Servers
    FrameServer = 1,
    LobbyServer,
    LobbyGamedLink,
    LobbyMatches,
    GamedLobbyLink,
};

constexpr CzLogCategory logCategory(LogArea area, LogModule module)
{
    return CzLogCategory{static_cast<int32_t>(area), static_cast<int32_t>(module)};
}

}
