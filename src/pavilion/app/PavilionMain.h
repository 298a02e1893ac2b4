#pragma once
// The pavilion program's body: the command line, the frame and the message loop.

int runPavilion(int argc, char** argv);
