#pragma once
// Something that runs once per frame of the UI thread's message loop: views
// rendering when due, dialog timers, input polling, channel polling.

#include <cstdint>

class CuFrameMoveHandler {
public:
    virtual ~CuFrameMoveHandler() = default;
    // elapsedMs: the measured milliseconds since the previous frame.
    virtual void onFrameMove(uint32_t elapsedMs) = 0;

    // Milliseconds from now until this handler next has work, so a loop whose
    // handlers are all idle sleeps past its frame interval (only a message,
    // a window timer or this time wakes it). 0, the default: every frame.
    // kIdle: nothing until something else happens (a message).
    static constexpr uint32_t kIdle = 0xFFFFFFFF;
    virtual uint32_t msUntilWork() { return 0; }
};
