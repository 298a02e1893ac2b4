#pragma once
// A scripted player for whole-system runs: environment ATRIUM_TEST_SCRIPT
// holds steps separated by ';', each a verb and an argument, worked through
// the real views and their controls between window messages:
//   name TEXT / password TEXT   type into the login fields
//   click login                 press the log-in button
//   remember 0|1                clear or tick remember-the-password
//   pick NAME                   pick a remembered account from the name list
//   key return|escape           press the key in the focused control
//   wait-view N                 until the frame shows view N (1 login, 3 city, 5 room)
//   wait-login-page             until the community login page has arrived (or failed)
//   wait-login-ready            until the log-in button can be pressed again
//   map FAMILY                  click that family's quarter of the city map (POKER, MJ...)
//   room ID                     open the room's quarter of the city map and click the room
//                               (turning the wheel over the list until it shows)
//   sit N                       press the N-th chair of the 3D room (from 0) where it
//                               shows, after turning the camera onto its table
//   quick-join                  ask for a free chair of the room
//   leave-room                  leave the room for the city map
//   wait-game                   until the table's game client was started
//   wait-pipe CLASS             until the game client sent a command of that class
//   resize W H                  size the frame as the player drags it (never below its minimum)
//   shot PATH                   write the frame's last composed picture (PPM), with the
//                               shown windows it owns over it, once nothing
//                               in it waits to be drawn or moves by itself
//   sleep MS / quit             (quit leaves through the exit lottery when it shows)
// and those of the lobby's periphery (CuPeripheryScript.cpp):
//   match-enter / match-right   press the match room's "进入比赛" / "获取参赛权"
//   wait-match-stage N[|M...]   until the match room's card shows stage N (or M...)
//   wait-match-seat             until a match seat started the game client
//   wait-sysmsg TEXT            until the system-message pane shows, TEXT among its messages
//   close                       close the main window (the exit lottery shows)
//   about                       the main window's About box, as its menu asks it
//   wait-lottery                until the exit lottery shows with its machine
//   lottery ok|cancel           press the lottery's "退出大厅" / "返回大厅"
//   shot-sysmsg PATH / shot-lottery PATH   pictures of those windows
//   and the room's pane steps (CuPaneScript.h), and those that real X input
//   presses (CuInputScript.h)
// Each step has 30 s; a step that fails ends the program with code 3.
// Progress goes to standard error as "atrium script: ..." lines.

#include <cstdint>
#include <string>
#include <vector>

class CMainFrame;
namespace platform::window {
class Window;
}
class CuMJRoomView;
class ScriptedInput;
class CuLobbyCore;

class CuTestScript {
public:
    enum Result { Running, Finished, Failed };

    // Empty when the environment holds no script.
    static std::vector<std::string> stepsFromEnvironment();
    explicit CuTestScript(std::vector<std::string> steps);

    // Watches the commands the game client sends over the pipe.
    void attach(CuLobbyCore& core);
    bool active() const { return m_next < m_steps.size(); }
    // Works on the current step; called between messages.
    Result tick(CMainFrame& frame);

private:
    // True when the step is done (false: try again on the next tick).
    bool run(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed);

    bool sitThroughRoom(CuMJRoomView& room, uint32_t n, bool& failed);
    // The window's last composed picture as a PPM file, with those of the
    // shown windows of owned that it owns over it; false while one is not
    // drawn yet or not still.
    static bool writeShot(platform::window::Window& window, const std::string& path,
                          const std::vector<platform::window::Window*>& owned = {});
    // The periphery's verbs; known false for a verb that is none of them.
    bool runPeriphery(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed, bool& known);

    std::vector<std::string> m_steps;
    ScriptedInput* m_input = nullptr; // owned by the room's input wrapper
    int m_sitPhase = 0;
    std::vector<std::string> m_pipeCommands;
    size_t m_next = 0;
    uint32_t m_stepStart = 0;
    bool m_started = false;
    bool m_closePosted = false;
};
