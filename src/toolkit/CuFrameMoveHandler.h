#pragma once
// Something that runs once per frame of the UI thread's message loop: views
// rendering when due, dialog timers, input polling, channel polling.

#include <cstdint>

class CuFrameMoveHandler {
public:
    virtual ~CuFrameMoveHandler() = default;
    // elapsedMs: the measured milliseconds since the previous frame.
    virtual void onFrameMove(uint32_t elapsedMs) = 0;
};
