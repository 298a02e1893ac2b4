#pragma once
// The lord program's body: the commands, the frame with the landlord table's view and the message loop.
// The shipped program runs it alone; the whole-system tests' variant sets how
// the table is driven first.

int runLord(int argc, char** argv);
