/*
 * Creates, resets and releases devices, and keeps a lock and a resource store for each registered
 * one, keyed by the device pointer. createDevice() adds both entries and releaseDevice() takes
 * them out; in between, CuDeviceLock finds the lock by the same pointer. The registry's lock
 * covers changes to the maps, while a device's own lock covers work on that device.
 */
#include "toolkit/CuDeviceManager.h"

#include "foundation/core/CzThread.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "toolkit/CuCamera.h"
#include "toolkit/CuD3dDevice.h"
#include "toolkit/CuResStore.h"
#include "toolkit/ToolkitLog.h"

#include <map>
#include <memory>

using NzFoundation::CzCriticalSection;
using NzFoundation::CzScopedLock;
using namespace platform::gfx;

namespace {

// The values live on the heap, so a lock or store keeps its address while entries of other devices
// come and go.
struct Registry {
    CzCriticalSection lock{true};
    std::map<const IGfxDevice*, std::unique_ptr<CzCriticalSection>> locks;
    std::map<const IGfxDevice*, std::unique_ptr<CuResStore>> stores;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Takes both entries of a device out under the registry lock; they are
// destroyed by the caller after the lock is left.
void unregister(const IGfxDevice* device, std::unique_ptr<CzCriticalSection>& lock, std::unique_ptr<CuResStore>& store)
{
    Registry& r = registry();
    CzScopedLock guard(r.lock);
    if (auto it = r.stores.find(device); it != r.stores.end()) {
        store = std::move(it->second);
        r.stores.erase(it);
    }
    if (auto it = r.locks.find(device); it != r.locks.end()) {
        lock = std::move(it->second);
        r.locks.erase(it);
    }
}

}

bool createDevice(PresentParameters params, CuD3dDevice& record, platform::window::Window& window)
{
    // Saved with the parameters in the record, where resetDevice() later uses it to find the
    // window.
    params.deviceWindow = window.id();
    DevicePtr created;
    GfxResult r = platform::gfx::createDevice(window, params, created);
    if (!succeeded(r) || !created) {
        NZ_ERROR(toolkitlog::kDevice, "[Error] createDevice() failed: hWnd:[%x]; return:%x(%s)\n",
                 static_cast<unsigned>(window.id()), static_cast<unsigned>(r), getD3dErrorName(r));
        NzFoundation::CzThread::sleep(50);
        return false;
    }
    // Keeps the old device alive until the function ends, so its pointer still finds its entries
    // after the record has changed. Locals die in reverse order: old store, old lock, then this
    // reference.
    DevicePtr old = record.device();
    record.setDevice(created);
    record.presentParameters() = params;
    std::unique_ptr<CzCriticalSection> oldLock;
    std::unique_ptr<CuResStore> oldStore;
    {
        Registry& reg = registry();
        CzScopedLock guard(reg.lock);
        // unregister() enters the registry lock again on this thread, so that lock must allow
        // re-entry.
        if (old)
            unregister(old.get(), oldLock, oldStore);
        // The record must already hold the new device here, since the store is built from it.
        reg.stores[created.get()] = std::make_unique<CuResStore>(record);
        reg.locks[created.get()] = std::make_unique<CzCriticalSection>(true);
    }
    return true;
}

void releaseDevice(CuD3dDevice& record)
{
    if (!record)
        return;
    std::unique_ptr<CzCriticalSection> lock;
    std::unique_ptr<CuResStore> store;
    // Taken out first, so a lookup by this device finds nothing while its store is being
    // destroyed.
    unregister(record.get(), lock, store);
    store.reset(); // the store's copy of the record shares the device; let it go first
    record.setDevice(nullptr);
}

bool canReset(CuD3dDevice& record)
{
    if (!record)
        return false;
    CuDeviceLock lock(record);
    GfxResult r = record.get()->testCooperativeLevel();
    // A working device may be reset too, which a size change relies on; kDeviceLost gives false.
    return r == kOk || r == kDeviceNotReset;
}

bool needsDeviceReset(CuD3dDevice& record)
{
    // An empty record counts as needing a reset, whereas canReset() answers false for it.
    if (!record)
        return true;
    CuDeviceLock lock(record);
    GfxResult r = record.get()->testCooperativeLevel();
    if (r == kOk)
        return false;
    if (r == kDeviceLost)
        NzFoundation::CzThread::sleep(20);
    return true;
}

bool resetDevice(CuD3dDevice& record)
{
    if (!record)
        return false;
    CuDeviceLock lock(record);
    // A reference, so the values written below stay in the record even when the reset fails.
    PresentParameters& params = record.presentParameters();
    platform::window::Window* window = platform::window::WindowSystem::find(params.deviceWindow);
    unsigned hwnd = static_cast<unsigned>(params.deviceWindow);
    // A minimised program never resets; the next lost frame tries again.
    if (window && window->isMinimized())
        return true;
    // As in Direct3D, zero sizes make a windowed device take its back buffer size from the client
    // area, so a window grown from 400 to 600 wide gets 600.
    params.backBufferWidth = 0;
    params.backBufferHeight = 0;
    params.backBufferFormat = PixelFormat::Unknown;
    params.backBufferCount = 1;
    if (!canReset(record))
        return false;
    NZ_TRACE(toolkitlog::kDevice, "1. resetDevice(): Device will be reset, hWnd:[%x]\n", hwnd);
    GfxResult r = record.get()->reset(params);
    if (r == kOk) {
        NZ_TRACE(toolkitlog::kDevice, "2. resetDevice(): Device was reset successfully, hWnd:[%x]\n", hwnd);
        return true;
    }
    if (r == kDriverInternalError) {
        NZ_ERROR(toolkitlog::kDevice, "[Error] 2. resetDevice() return D3DERR_DRIVERINTERNALERROR; hWnd:[%x]\n", hwnd);
    } else {
        NZ_ERROR(toolkitlog::kDevice, "[Error] 2. resetDevice(): Device was reset failed; return:%x(%s), hWnd:[%x]\n",
                 static_cast<unsigned>(r), getD3dErrorName(r), hwnd);
    }
    // A failed reset is reported as a failure, whatever its code.
    NzFoundation::CzThread::sleep(40);
    return false;
}

// Null means the device has no entry. The caller does not own the result, which is destroyed once
// the device is unregistered or replaced.
CzCriticalSection* getDeviceLock(const IGfxDevice* device)
{
    Registry& r = registry();
    if (!device || r.locks.empty())
        return nullptr;
    CzScopedLock guard(r.lock);
    auto it = r.locks.find(device);
    return it == r.locks.end() ? nullptr : it->second.get();
}

CuResStore* getResStoreOfDevice(const IGfxDevice* device)
{
    Registry& r = registry();
    if (!device || r.stores.empty())
        return nullptr;
    CzScopedLock guard(r.lock);
    auto it = r.stores.find(device);
    return it == r.stores.end() ? nullptr : it->second.get();
}

void setCameraTransforms(CuD3dDevice& record, const CuCamera& camera)
{
    if (!record)
        return;
    // Held over all three calls, so getPickRay(), which reads under the same lock, cannot see a
    // new view with an old projection.
    CuDeviceLock lock(record);
    record.get()->setTransform(TransformKind::World, Matrix{});
    record.get()->setTransform(TransformKind::View, camera.viewMatrix());
    record.get()->setTransform(TransformKind::Projection, camera.projectionMatrix());
}

const char* getD3dErrorName(GfxResult result) { return platform::gfx::resultName(result); }

CuDeviceLock::CuDeviceLock(const IGfxDevice* device) : m_lock(getDeviceLock(device))
{
    // For a null or unregistered device there is no lock, and the scope runs without one.
    if (m_lock)
        m_held = m_lock->enter();
}

CuDeviceLock::CuDeviceLock(const CuD3dDevice& record) : CuDeviceLock(record.get()) {}

CuDeviceLock::~CuDeviceLock()
{
    // Leaves only what enter() reported as taken. The lock must still exist here, so a device may
    // not be unregistered inside such a scope.
    if (m_held)
        m_lock->leave();
}
