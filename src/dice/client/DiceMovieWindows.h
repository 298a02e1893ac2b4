#pragma once
// The dice table's seven transparent movie windows (the table's effects),
// made by the view at its first layout and played by the table dialog: the
// two shakes, the two rows of dice, the win, the loss and the bid.

#include <cstdint>

namespace dice {

enum DiceMovieWindow : uint32_t {
    OwnShakeWindow, OtherShakeWindow, OwnResultWindow, OtherResultWindow, WinWindow, LoseWindow, BoastWindow,
    kDiceMovieWindows
};

// Width and height of each window, in the order above.
inline constexpr int32_t kDiceMovieSizes[kDiceMovieWindows][2] = {{305, 242}, {305, 242}, {296, 152}, {296, 152},
                                                                  {250, 250}, {250, 180}, {350, 250}};

}
