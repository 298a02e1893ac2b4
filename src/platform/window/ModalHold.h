#pragma once
// What a box that is up holds: while it lives, every other top-level window
// of the program, with the windows below it, takes no input
// (WindowSystem::disableAllBut), the window manager's close of one of them
// (its close box, a close asked by another program, Alt+F4) does nothing,
// and a press on one, or such a close, brings the box back in front. Boxes
// may stand over boxes: the last one held is the one brought back, and once
// it goes the one below it is again. Windows made while a box is up take
// input; windows disabled before stay disabled after. Holds may end in any
// order: a window stays disabled while any hold still up keeps it (the
// newest box keeps every window but itself, the older boxes among them).
//
// Held by the box for as long as it is up (a scoped object in a box's own
// loop, or a member of a box that lets the program's loop run). UI thread only.

#include "platform/window/WindowMessages.h"

#include <vector>

namespace platform::window {

class Window;

class ModalHold {
public:
    ModalHold() = default;
    explicit ModalHold(Window& box) { hold(box); }
    ~ModalHold() { release(); }
    ModalHold(const ModalHold&) = delete;
    ModalHold& operator=(const ModalHold&) = delete;

    // Holds the program for box's top-level window (a hold held before is
    // let go first). Takes the hold before the box is brought in front: until
    // then the program's bring-in-front goes to the box held before it.
    void hold(Window& box);
    // Gives back their input the windows it disabled that no other hold
    // still up keeps.
    void release();
    bool holding() const { return m_box != 0; }

    // The box last held that is still up and shown; null when none is.
    static Window* front();
    // Brings front() in front (raised, with the keyboard); false when no box is up.
    static bool bringFrontForward();
    // What comes in front when the program brings window there: the box
    // that holds the program, while one does and window is not it; else window.
    static Window& inFrontInstead(Window& window);

private:
    WindowId m_box = 0;
    std::vector<WindowId> m_disabled;
    bool m_keptSelf = false; // the box was kept by an older hold when it took its own
};

}
