#pragma once
// The level shown for a user's experience, the same in the lobby and in every
// game client.

#include <cstdint>

// Level n (0 to 19) for experience from n*n*1000 to (n+1)*(n+1)*1000 - 1; 20 from 400000 on.
uint32_t calcUserLevel(uint32_t experience);
