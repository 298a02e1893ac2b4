/*
 * Loads a table and four chairs into a 3D view, draws them through a camera and tells a listener
 * which model is under the mouse. Device creation fills the model list, which drawing and picking
 * then both walk, so an index from pickAt is valid only until that list is next rebuilt or
 * cleared. Drawing is on request: loading, a device reset, a zoom or a window change asks for a
 * frame, and tick() on the next frame move acts on it. The wheel and mouse messages are handled
 * here, the others go on to the base view.
 */
#include "DemoScene.h"

#include "foundation/core/CzString.h"
#include "platform/gfx/GfxMath.h"
#include "toolkit/CuDeviceManager.h"
#include "toolkit/CuResStore.h"

#include <cmath>

using namespace platform::gfx;
using namespace platform::window;

DemoScene::DemoScene() { setupCamera(); }

void DemoScene::setupCamera()
{
    m_camera.setLookAt(Vec3{0, 200, -190}, Vec3{0, 40, 0});
    m_camera.setHeightLimits(120, 320, 20);
}

void DemoScene::OnDeviceCreated()
{
    CuResStore* store = getResStoreOfDevice(device().get());
    if (!store)
        return;
    // Emptied first so that a second device creation replaces the models, which came from the
    // earlier device's store, instead of adding five more.
    m_models.clear();
    m_models.push_back({"table", store->loadModel(NzFoundation::CzString("/models/table.x"))});
    const float d = 95.0f;
    // Each angle follows the chair's place around the table, counted from +z towards +x: north at
    // (0, 95) has 0, east at (95, 0) a quarter turn, south half a turn, west minus a quarter. Move
    // a chair and its angle must change with it.
    const struct {
        const char* name;
        float x, z, angle;
    } chairs[] = {{"chair south", 0, -d, 3.14159265f}, {"chair east", d, 0, 1.5707963f},
                  {"chair north", 0, d, 0}, {"chair west", -d, 0, -1.5707963f}};
    for (const auto& c : chairs) {
        Placed chair{c.name, store->loadModel(NzFoundation::CzString("/models/chair.x"))};
        chair.model.setRotationY(c.angle);
        chair.model.setPosition(c.x, 0, c.z);
        m_models.push_back(std::move(chair));
    }
    setRenderStates();
    requestFrame();
}

void DemoScene::OnDeviceReset() { requestFrame(); }

void DemoScene::setRenderStates()
{
    IGfxDevice* d = device().get();
    if (!d)
        return;
    d->setRenderState(RenderState::Lighting, 1);
    // Ambient is 0xB4, or 180 of 255, on each colour channel, about 0.71. Faces turned away from
    // the light below keep that much, and the light adds at most 0.35.
    d->setRenderState(RenderState::Ambient, 0xFFB4B4B4);
    Light light;
    light.direction = {0.3f, -1.0f, 0.4f};
    light.diffuse = {0.35f, 0.35f, 0.35f, 1};
    d->setLight(0, light);
    d->lightEnable(0, true);
    WindowRect r = clientRect();
    // A view without height gets the aspect ratio 1, which avoids a division by zero. A client
    // area of 1000 by 500 gives 2.0.
    m_camera.setProjection(3.14159265f / 4, r.height() > 0 ? float(r.width()) / float(r.height()) : 1.0f, 1.0f, 2000.0f);
}

bool DemoScene::drawScene()
{
    setCameraTransforms(device(), m_camera);
    for (Placed& p : m_models)
        p.model.draw();
    ++m_framesDrawn;
    return true;
}

void DemoScene::onFrameMove(uint32_t)
{
    // Nothing moves by itself: tick() draws only after a change.
    tick();
}

int DemoScene::pickAt(int32_t x, int32_t y)
{
    CuPickRay ray = m_camera.getPickRay(device(), x, y);
    // While best is -1 the first hit is taken whatever its distance, so the 0 in bestDist is never
    // compared. With hits at 210 and then 180 the second wins; on a tie the earlier model stays.
    int best = -1;
    float bestDist = 0;
    for (size_t i = 0; i < m_models.size(); ++i) {
        float dist = 0;
        if (m_models[i].model.intersect(ray, dist, true) && (best < 0 || dist < bestDist)) {
            best = static_cast<int>(i);
            bestDist = dist;
        }
    }
    return best;
}

intptr_t DemoScene::handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    switch (msg) {
    case MsgMouseWheel:
        handled = true;
        // The message counts as handled either way, but a frame is requested only if the camera
        // reports a change.
        if (m_camera.onMouseWheel(wParam, lParam))
            requestFrame();
        return 0;
    case MsgMouseMove: {
        handled = true;
        int hit = pickAt(pointX(lParam), pointY(lParam));
        std::string name = hit >= 0 ? m_models[hit].name : std::string();
        // Moving within one model does not call the listener again. The new name is stored before
        // the call, so hovered() already agrees with what the listener is told.
        if (name != m_hovered) {
            m_hovered = name;
            if (m_onHover)
                m_onHover(name);
        }
        return 0;
    }
    case MsgDestroy:
        m_models.clear(); // before the view lets its device go
        return CuD3dView::handleMessage(msg, wParam, lParam, handled);
    default: {
        intptr_t r = CuD3dView::handleMessage(msg, wParam, lParam, handled);
        // The base view handles the change first, so the frame is requested after it has dealt
        // with the new position or size.
        if (msg == MsgWindowPosChanged)
            requestFrame();
        return r;
    }
    }
}
