/*
 * Lets view tests run without a display or GPU and count the callbacks a view receives. The null
 * backend is chosen before the view is created, since the view's device comes from it.
 */
#pragma once
// A headless top-level window with one view on the null device.

#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/NullDevice.h"
#include "toolkit/CuD3dView.h"

#include <gtest/gtest.h>

class CountingView : public CuD3dView {
public:
    bool drawScene() override
    {
        ++scenes;
        return true;
    }
    void OnDeviceCreated() override { ++created; }
    void OnDeviceLost() override { ++lost; }
    void OnDeviceReset() override { ++reset; }
    void OnFirstLayout() override { ++layouts; }
    bool isAnimating() override { return animating; }
    // Null when the view has no device or one of another backend.
    platform::gfx::NullDevice* nullDevice() { return dynamic_cast<platform::gfx::NullDevice*>(device().get()); }

    int scenes = 0, created = 0, lost = 0, reset = 0, layouts = 0;
    bool animating = false;
};

class ViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        ASSERT_TRUE(top.createTopLevel("test", {0, 0, 640, 480}, platform::window::StyleHeadless));
        // Time stands still until a test changes now.
        view.setClock([this] { return now; });
        ASSERT_NE(view.create(top, {0, 0, 0, 0}), 0u);
        view.moveWindow({0, 0, 320, 200}); // the first layout sizes the back buffer
        ASSERT_TRUE(view.nullDevice());
        // Setup itself may lose and reset the device; the other counters keep their setup values.
        view.lost = view.reset = 0;
    }
    uint32_t now = 1000;
    platform::window::Window top;
    CountingView view;
};
