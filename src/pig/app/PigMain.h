#pragma once
// The pig program's body: the commands, the frame with the pig table's view and the message loop.
// The shipped program runs it alone; the whole-system tests' variant sets how
// the table is driven first.

int runPig(int argc, char** argv);
