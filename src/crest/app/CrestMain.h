#pragma once
// The crest program's body: the commands, the frame with the red-ace table's view and the message loop.
// The shipped program runs it alone; the whole-system tests' variant sets how
// the table is driven first.

int runCrest(int argc, char** argv);
