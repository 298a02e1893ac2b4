#pragma once
// A view's device record: the device (shared; copies of the record share it)
// and the parameters it was created or last reset with. The device manager
// (CuDeviceManager.h) creates, resets and registers the device.

#include "platform/gfx/IGfxDevice.h"

class CuD3dDevice {
public:
    platform::gfx::IGfxDevice* get() const { return m_device.get(); }
    const platform::gfx::DevicePtr& device() const { return m_device; }
    void setDevice(platform::gfx::DevicePtr device) { m_device = std::move(device); }
    platform::gfx::PresentParameters& presentParameters() { return m_params; }
    const platform::gfx::PresentParameters& presentParameters() const { return m_params; }
    explicit operator bool() const { return m_device != nullptr; }

private:
    platform::gfx::DevicePtr m_device;
    platform::gfx::PresentParameters m_params;
};
