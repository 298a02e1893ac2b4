#pragma once
// The scripted player's steps on the room's panes (see CuTestScript):
//   list-refresh MS            the player list asks for the room every MS
//   wait-player NICK=STATE     until the players tab shows NICK with that state text
//                              (or any of STATE|STATE...)
//   friend NICK                the players tab's "加为好友" on NICK's row
//   wait-friend NICK           until the friends tab shows NICK (switches to it)
//   chat TEXT                  shows the chat and, once it is connected, types TEXT
//                              on the room, clicks into the chat's box and presses Return
//   wait-chat TEXT             until a chat line holds TEXT
//   wait-short-messages N      until the control bar counts N short messages

#include <string>

class CMainFrame;

// True when the step is done; handled false when the verb is not one of these.
bool runPaneStep(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed, bool& handled);
