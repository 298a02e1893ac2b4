// The games a gamed process can host, by name.
#include "servers/gamed/TableGame.h"

#include "servers/gamed/games/LordGame.h"
#include "servers/gamed/games/LadderGame.h"
#include "servers/gamed/games/DiceGame.h"
#include "servers/gamed/games/MahjongGame.h"
#include "servers/gamed/games/PigGame.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "servers/common/LinkCommands.h"
#include "lord/commands/LordCommands.h"
#include "pavilion/commands/MahjongCommands.h"
#include "pig/commands/PigCommands.h"
#include "ladder/commands/LadderCommands.h"
#include "dice/commands/DiceCommands.h"

namespace gamed {

// Names match exactly, case included, and a name that is not hosted yields null, so callers need
// isHostedGame first or a null check.
std::unique_ptr<TableGame> makeTableGame(const std::string& game, TableHost& host)
{
    if (game == "lord")
        return std::make_unique<LordGame>(host);
    if (game == "mahjong")
        return std::make_unique<MahjongGame>(host);
    if (game == "pig")
        return std::make_unique<PigGame>(host);
    if (game == "ladder")
        return std::make_unique<LadderGame>(host);
    if (game == "dice")
        return std::make_unique<DiceGame>(host);
    return nullptr;
}

// Must accept the same names as makeTableGame: one listed only here would pass this check and
// still give a null game.
bool isHostedGame(const std::string& game)
{
    return game == "lord" || game == "mahjong" || game == "pig" || game == "ladder" || game == "dice";
}

// Registers the commands that all games share, then those of the named game. An unknown name is
// not reported: it gets the shared commands and the four-seat form.
void registerServerCommands(const std::string& game)
{
    // The join reply carries ten seats in the sevens game, four in the others.
    CmJoinGameCmdOp::setProcessSeatForm(game == "ladder" ? 10 : 4);
    registerCommonCommands();
    registerCardGameCommands();
    registerLinkCommands();
    // A name equals at most one of these, so a process gets the command set of a single game; a
    // new game needs its branch here as well as in the two functions above.
    if (game == "lord")
        registerLordCommands();
    if (game == "mahjong")
        registerMahjongCommands();
    if (game == "pig")
        pig::registerPigCommands();
    if (game == "ladder")
        ladder::registerLadderCommands();
    if (game == "dice")
        dice::registerDiceCommands();
}

}
