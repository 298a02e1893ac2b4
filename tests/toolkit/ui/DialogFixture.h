/*
 * Gives the dialog tests a common base in which messages go in through small helpers and control
 * events come out in a list. SetUp works from the window to the view, its device, the resource
 * manager and last the dialog, since each needs the one before. Time is a plain variable that
 * tests move by hand, so timers do not depend on the real clock.
 */
#pragma once
// A headless window with one device view on the recording null device, its
// dialog resource manager, and a dialog initialised on it.

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxSprite.h"
#include "toolkit/CuD3dView.h"
#include "ui/controls/CuButton.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/CuPanel.h"
#include "ui/controls/CuStatic.h"
#include "ui/controls/IuGUIControlsEvent.h"

#include <gtest/gtest.h>

#include <vector>

struct RecordedEvent {
    uint32_t event;
    int32_t id;
    void* context;
};

class EventRecorder : public IuGUIControlsEvent {
public:
    void OnGUIEvent(uint32_t event, int32_t controlId, CuControl*, void* userContext) override
    {
        events.push_back({event, controlId, userContext});
    }
    std::vector<RecordedEvent> events;
};

// Notes each timer id before calling the test's hook, so the hook already finds its own tick in
// the list.
class TimerDialog : public CuDialog {
public:
    void OnTimer(uint32_t id) override
    {
        fired.push_back(id);
        if (onTimer)
            onTimer(id);
    }
    std::vector<uint32_t> fired;
    std::function<void(uint32_t)> onTimer;
};

class DialogFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the view creates its device, or device() would not find a null device
        // to cast to.
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        ASSERT_TRUE(top.createTopLevel("test", {0, 0, 640, 480}, platform::window::StyleHeadless));
        ASSERT_NE(view.create(top, {0, 0, 0, 0}), 0u);
        view.moveWindow({0, 0, 640, 480});
        ASSERT_TRUE(device());
        ASSERT_EQ(manager.OnD3D9CreateDevice(view.device().get()), S_OK);
        ASSERT_EQ(manager.OnD3D9ResetDevice(), S_OK);
        dialog.SetClock([this] { return now; });
        dialog.Init(&manager);
        dialog.SetCallback(&sink, &context);
    }
    void TearDown() override
    {
        // The focus is static and would otherwise carry over into the next test.
        CuDialog::ClearFocus();
        manager.OnD3D9LostDevice();
        manager.OnD3D9DestroyDevice();
    }
    // Null if the view has no device or one of another backend.
    platform::gfx::NullDevice* device() { return dynamic_cast<platform::gfx::NullDevice*>(view.device().get()); }
    bool send(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return dialog.MsgProc(&view, msg, wParam, lParam);
    }
    bool mouse(uint32_t msg, int32_t x, int32_t y) { return send(msg, 0, platform::window::packPoint(x, y)); }
    size_t clicks() const { return sink.events.size(); }

    // In the same unit as the timer intervals; the clock given to the dialog reads it anew on each
    // call.
    uint32_t now = 1000;
    int context = 0;
    platform::window::Window top;
    CuD3dView view;
    CuDlgResourceManager manager;
    TimerDialog dialog;
    EventRecorder sink;
};
