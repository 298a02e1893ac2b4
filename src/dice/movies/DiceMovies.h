#pragma once
// The dice table's movies: the stand-ins the movie host plays for them,
// registered once per process (the view does it before it loads any).

namespace dice {

void registerDiceMovies();

}
