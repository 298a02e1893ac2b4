#pragma once
// The lobby program's body: start-up, the main frame and the message loop.
// The shipped program runs it alone; a driver, when given, is worked between
// window messages (whole-system tests drive the real views so).

class CMainFrame;
class CuLobbyCore;

class CuLobbyDriver {
public:
    virtual ~CuLobbyDriver() = default;
    // Called once the core exists, before the frame is made.
    virtual void attach(CuLobbyCore& core) = 0;
    virtual bool active() const = 0;
    // Works on the driver's current step; false ends the program with code 3.
    virtual bool tick(CMainFrame& frame) = 0;
};

int runLobby(int argc, char** argv, CuLobbyDriver* driver);
