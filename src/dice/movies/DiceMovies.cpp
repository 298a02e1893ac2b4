#include "dice/movies/DiceMovies.h"

#include "dice/movies/DiceEffectMovie.h"
#include "dice/movies/DiceRowMovie.h"

#include "platform/movie/MovieHost.h"

namespace dice {

void registerDiceMovies()
{
    using platform::movie::MovieHost;
    using Kind = DiceEffectMovie::Kind;
    MovieHost::registerStandIn("Show_dice.swf", [] { return std::make_unique<DiceRowMovie>(); });
    MovieHost::registerStandIn("Dice.swf", [] { return std::make_unique<DiceEffectMovie>(Kind::Shake); });
    MovieHost::registerStandIn("boast.swf", [] { return std::make_unique<DiceEffectMovie>(Kind::Boast); });
    MovieHost::registerStandIn("Win.swf", [] { return std::make_unique<DiceEffectMovie>(Kind::Win); });
    MovieHost::registerStandIn("Lose.swf", [] { return std::make_unique<DiceEffectMovie>(Kind::Lose); });
}

}
