#pragma once
// What the views, models and dialogs of one device share: the device registry
// (per device one re-entrant lock and one CuResStore) and the functions that
// create, reset and test devices.
//
// Every drawing, loading and texture step on a device takes that device's
// lock (getDeviceLock; CuDeviceLock does the look-up and the enter/leave).
// Entries are made by createDevice and removed when the same record creates
// a new device, or by releaseDevice when the view that owns the device goes.
// UI thread; the registry's own lock guards only its maps.

#include "foundation/core/CzCriticalSection.h"
#include "platform/gfx/GfxTypes.h"

class CuCamera;
class CuD3dDevice;
class CuResStore;

namespace platform::gfx {
class IGfxDevice;
}
namespace platform::window {
class Window;
}

// Creates the device of window into record; on success replaces (and
// unregisters) the record's old device and registers the new one.
bool createDevice(platform::gfx::PresentParameters params, CuD3dDevice& record, platform::window::Window& window);
// Releases the record's device and removes its registry entries.
void releaseDevice(CuD3dDevice& record);
// Resets with a back buffer of the window's current size. True also when the
// program is minimised (no reset is tried then); false when the device cannot
// be reset yet or the reset failed.
bool resetDevice(CuD3dDevice& record);
bool canReset(CuD3dDevice& record);
// True when the device is lost or needs a reset before it can draw.
bool needsDeviceReset(CuD3dDevice& record);
NzFoundation::CzCriticalSection* getDeviceLock(const platform::gfx::IGfxDevice* device);
CuResStore* getResStoreOfDevice(const platform::gfx::IGfxDevice* device);
// World = identity, view and projection from the camera, under the device lock.
void setCameraTransforms(CuD3dDevice& record, const CuCamera& camera);
const char* getD3dErrorName(platform::gfx::GfxResult result);

// Holds a device's lock (when it has one) for a scope.
class CuDeviceLock {
public:
    explicit CuDeviceLock(const platform::gfx::IGfxDevice* device);
    explicit CuDeviceLock(const CuD3dDevice& record);
    ~CuDeviceLock();
    CuDeviceLock(const CuDeviceLock&) = delete;
    CuDeviceLock& operator=(const CuDeviceLock&) = delete;

private:
    NzFoundation::CzCriticalSection* m_lock = nullptr;
    bool m_held = false;
};
