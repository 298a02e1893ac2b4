#pragma once
// The scripted player's steps that leave the pressing to real X input (see
// CuTestScript): they only tell the test where to press, in the frame's
// client coordinates, as "atrium script: at X Y" lines.
//   aim N            turn the camera onto the N-th chair's table (from 0); once the
//                    room is drawn and its clock rests, tell where that chair shows
//   aim-top          move the camera on until a chair shows in the room's top strip
//                    (y 6 to 14), clear of the up button and the panes; tell where
//   aim-band         move the camera on until a chair shows in the band just above the
//                    control bar (2 to 26 pixels below its top edge), clear of the mini map,
//                    the bulletin bar and the down button; once the room is drawn and its
//                    clock rests, tell where, then where another chair shows clear of the
//                    bar and the panes, each followed by its chair ("atrium script: chair ID")
//   wait-seat        until the room has asked for a chair (or the player sits), its clock
//                    kept running meanwhile, as while anything in the room moves (every
//                    frame reads the mouse); tell the chair ("atrium script: seat ID")
//   where room       tell the room's corner in the frame's client area and its size
//                    ("atrium script: room L T W H")
//   where BUTTON     tell where the room bar's button shows (exit, show-chat, show-list:
//                    the place the hide buttons share with them), or the up
//                    or right move button (up, right: once the room stands still, after
//                    telling the camera),
//                    or a point of the floor with no chair near it (floor); for the
//                    city map's open list (list): a point of the list, a point of its
//                    scroll track below the thumb, and "band L T R B" (the recent rooms
//                    and the heading) and "track L T R B" lines
//   wait-camera      until the camera moved since it was last told and stands still;
//                    tell it ("atrium script: camera EYE.X EYE.Z AT.X AT.Z")

#include <string>

class CMainFrame;

// True when the step is done; handled false when the verb is not one of these.
bool runInputStep(CMainFrame& frame, const std::string& verb, const std::string& arg, bool& failed, bool& handled);
