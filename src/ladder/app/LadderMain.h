#pragma once
// The ladder program's body: the commands, the frame with the sevens table's view and the message loop.
// The shipped program runs it alone; the whole-system tests' variant sets how
// the table is driven first.

int runLadder(int argc, char** argv);
