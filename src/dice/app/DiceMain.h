#pragma once
// The dice program's body: the commands, the frame with the dice-bluffing table's view and the message loop.
// The shipped program runs it alone; the whole-system tests' variant sets how
// the table is driven first.

int runDice(int argc, char** argv);
