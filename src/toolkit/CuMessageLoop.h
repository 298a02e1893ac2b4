#pragma once
// The UI thread's main loop: pumps window messages and, whenever strictly more
// than 1000/fps milliseconds (integer division) have passed since the last
// frame and a frame handler has work (CuFrameMoveHandler::msUntilWork), calls
// every frame handler, in the order they were added, with the measured
// elapsed time. At most one message is handled between two time checks. When
// no message waits the thread sleeps until a message arrives or the next
// frame falls due, whichever comes first (a plain 1 ms sleep costs more CPU
// than an idle window may); while every handler is idle it sleeps until a
// message, a window timer or the first handler's work, at most
// kMaxIdleSleepMs at a time. Run() returns the quit message's code.
//
// A loop that lends its frames to modal runs (setFramesInModalRuns) goes on
// calling its frame handlers, at the same rate, while a box or modal dialog
// pumps the messages (platform::window::ModalRun); a handler may then be
// called again from inside a box its own onFrameMove opened, and must allow
// for that.
//
// Messages, time and sleep come from an IuLoopHost: the window system by
// default, a scripted host in tests. UI thread only.

#include "platform/window/WindowMessages.h"
#include "toolkit/CuFrameMoveHandler.h"

#include <cstdint>
#include <vector>

// Consumes a message before it is dispatched by returning true.
class IuMessageFilter {
public:
    virtual ~IuMessageFilter() = default;
    virtual bool preTranslateMessage(platform::window::Message& message) = 0;
};

// Kept for owners that register idle work; this loop never calls it.
class IuIdleHandler {
public:
    virtual ~IuIdleHandler() = default;
    virtual bool onIdle() = 0;
};

class IuLoopHost {
public:
    virtual ~IuLoopHost() = default;
    virtual bool peekMessage(platform::window::Message& out, bool remove) = 0;
    virtual void translateAndDispatch(const platform::window::Message& message) = 0;
    virtual uint32_t tickCount() = 0;
    // Sleeps until a message may be waiting, at most ms milliseconds.
    virtual void waitMessage(uint32_t ms) = 0;
};

// The window system's queue and clock.
class CuWindowLoopHost : public IuLoopHost {
public:
    bool peekMessage(platform::window::Message& out, bool remove) override;
    void translateAndDispatch(const platform::window::Message& message) override;
    uint32_t tickCount() override;
    void waitMessage(uint32_t ms) override;
};

class CuMessageLoop {
public:
    static constexpr uint32_t kMaxIdleSleepMs = 1000;

    // host: null for the window system.
    explicit CuMessageLoop(IuLoopHost* host = nullptr);
    CuMessageLoop(const CuMessageLoop&) = delete;
    CuMessageLoop& operator=(const CuMessageLoop&) = delete;

    bool addMessageFilter(IuMessageFilter* filter);
    bool removeMessageFilter(IuMessageFilter* filter);
    bool addIdleHandler(IuIdleHandler* handler);
    bool removeIdleHandler(IuIdleHandler* handler);
    // The loop does not own handlers. A handler that dies before the loop ends
    // must be removed; its entry is emptied so the order of the others holds.
    bool addFrameMoveHandler(CuFrameMoveHandler* handler);
    bool removeFrameMoveHandler(CuFrameMoveHandler* handler);

    // 1 to 255 frames a second; 0 is taken as 1 (a rate of 0 would divide by
    // zero). Read once when Run() starts.
    void setFrameRate(uint8_t fps) { m_frameRate = fps == 0 ? 1 : fps; }
    uint8_t frameRate() const { return m_frameRate; }

    // Whether the frame handlers keep running inside modal runs (boxes and
    // modal dialogs) while Run() runs. Off by default.
    void setFramesInModalRuns(bool on) { m_framesInModalRuns = on; }

    int32_t Run();

    // Offers the message to the filters, last added first; true when one consumed it.
    bool preTranslateMessage(platform::window::Message& message);
    const platform::window::Message& currentMessage() const { return m_message; }

private:
    // Milliseconds until the first handler has work (kMaxIdleSleepMs at most).
    uint32_t msUntilWork();
    // Calls the frame handlers when a frame is due; otherwise returns the
    // milliseconds until one may be (0 when the handlers ran).
    uint32_t frameStep();

    IuLoopHost* m_host;
    CuWindowLoopHost m_windowHost;
    std::vector<IuMessageFilter*> m_filters;
    std::vector<IuIdleHandler*> m_idleHandlers;
    std::vector<CuFrameMoveHandler*> m_frameHandlers;
    uint8_t m_frameRate = 20;
    bool m_framesInModalRuns = false;
    uint16_t m_interval = 50;
    uint32_t m_last = 0;
    platform::window::Message m_message;
};
