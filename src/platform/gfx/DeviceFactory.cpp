/*
 * Chooses between the OpenGL and the null device for a window and gives names to result codes. The
 * chosen backend and a failure armed for tests are global to the process and are read when
 * createDevice() runs.
 */
#include "platform/gfx/DeviceFactory.h"

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/NullDevice.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace platform::gfx {

namespace {
Backend g_backend = Backend::OpenGL;
GfxResult g_nextCreateFailure = kOk;
}

void failNextCreate(GfxResult result) { g_nextCreateFailure = result; }

void setBackend(Backend b) { g_backend = b; }
Backend backend() { return g_backend; }

GfxResult createDevice(window::Window& window, PresentParameters& params, DevicePtr& out)
{
    out.reset();
    if (!window.isAlive())
        return kInvalidCall;
    // An armed failure is used up by one call. A window that is not alive returns earlier and
    // leaves it armed.
    if (!succeeded(g_nextCreateFailure)) {
        GfxResult failure = g_nextCreateFailure;
        g_nextCreateFailure = kOk;
        return failure;
    }
    if (g_backend == Backend::Null || !window.topLevel()->nativeWindow()) {
        // The lambda holds a bare pointer, so the window must still exist whenever it is called.
        // Sizes are raised to 1 before the cast, as a negative one would turn into a huge unsigned
        // number.
        window::Window* w = &window;
        auto sizeOfWindow = [w](uint32_t& width, uint32_t& height) {
            width = static_cast<uint32_t>(std::max(1, w->windowRect().width()));
            height = static_cast<uint32_t>(std::max(1, w->windowRect().height()));
        };
        out = std::make_shared<NullDevice>(params, sizeOfWindow);
        params = out->presentParameters();
        return kOk;
    }
    return GlDevice::create(window, params, out);
}

const char* resultName(GfxResult r)
{
    // Compared as unsigned because these codes have the top bit set.
    switch (static_cast<uint32_t>(r)) {
    case 0x8876086C: return "D3DERR_INVALIDCALL";
    case 0x88760B59: return "D3DXERR_INVALIDDATA";
    case 0x8876086A: return "D3DERR_NOTAVAILABLE";
    case 0x8007000E: return "E_OUTOFMEMORY";
    case 0x8876017C: return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x88760827: return "D3DERR_DRIVERINTERNALERROR";
    default: return "";
    }
}

}
