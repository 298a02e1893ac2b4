#pragma once
// The recording null device: keeps every state like a real device, decodes
// textures (so sizes and image information are real), draws nothing, and
// writes one line per frame or draw call into its record so tests can check
// what was drawn and in which order. Tests drive device loss with loseDevice()
// and allowReset(), and can make reset or state-block creation fail.

#include "platform/gfx/GfxDeviceBase.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::gfx {

class NullDevice : public GfxDeviceBase {
public:
    // sizeOfWindow gives the client size used when the back buffer size is 0.
    explicit NullDevice(const PresentParameters& params, std::function<void(uint32_t&, uint32_t&)> sizeOfWindow = {});

    const char* backendName() const override { return "null"; }
    GfxResult testCooperativeLevel() override;
    GfxResult reset(PresentParameters& params) override;
    GfxResult clear(uint32_t flags, Color color, float z, uint32_t stencil) override;
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult present() override;
    void setFrameArea(const Rect* area) override { m_area = area ? *area : Rect{}; }
    GfxResult createTextureFromMemory(const void* data, size_t size, TexturePtr& out, ImageInfo* info) override;
    GfxResult createTexture(uint32_t width, uint32_t height, const uint32_t* argb, TexturePtr& out) override;
    GfxResult updateTexture(GfxTexture& texture, const uint32_t* argb) override;
    GfxResult drawSubset(const GfxMesh& mesh, uint32_t attributeId) override;
    GfxResult drawPrimitiveUP(PrimitiveType type, const GfxVertex* vertices, uint32_t vertexCount,
                              bool pretransformed) override;
    GfxResult readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height) override;

    // The record: "clear 7 ff323232", "beginScene", "endScene", "present",
    // "drawSubset 0", "drawPrimitiveUP 4 6", "reset 640x480".
    const std::vector<std::string>& record() const { return m_record; }
    void clearRecord() { m_record.clear(); }
    size_t count(const std::string& line) const;

    // Device loss: present and testCooperativeLevel report the device lost
    // until allowReset(); then testCooperativeLevel says not-reset and reset works.
    void loseDevice() { m_lost = true, m_resettable = false; }
    void allowReset() { m_resettable = true; }
    bool isLost() const { return m_lost; }
    void setResetFailure(GfxResult failure) { m_resetFailure = failure; }
    void setStateBlockFailure(GfxResult failure) { m_stateBlockFailure = failure; }
    void setBeginSceneFailure(GfxResult failure) { m_beginSceneFailure = failure; }
    uint32_t resetCount() const { return m_resetCount; }
    // The frame area set for the last frame presented; empty for a whole frame.
    Rect presentedArea() const { return m_presentedArea; }

protected:
    GfxResult canCreateStateBlock() override { return m_stateBlockFailure; }

private:
    std::function<void(uint32_t&, uint32_t&)> m_sizeOfWindow;
    std::vector<std::string> m_record;
    bool m_lost = false;
    bool m_resettable = false;
    bool m_inScene = false;
    GfxResult m_resetFailure = kOk;
    GfxResult m_stateBlockFailure = kOk;
    GfxResult m_beginSceneFailure = kOk;
    uint32_t m_resetCount = 0;
    Color m_lastClear = 0;
    Rect m_area, m_presentedArea;
};

}
