#pragma once
// A table's own pauses (the deal animation's steps, a shake, the wait before
// playing by itself), each at the share the program set: the shipped
// programs keep them as given, the whole-system tests' variants shorten
// them to play hands faster.

#include <cstdint>

namespace cardgame {

// 1 to 100 (per cent of each pause) for every table of the process; another
// value keeps the pauses as given.
void setTablePausePercent(uint32_t percent);
uint32_t tablePauseMs(uint32_t ms);

}
