#pragma once
// Draws textured screen-space rectangles through a device, the way the
// dialogs and fonts need it: begin() saves the device states (unless asked
// not to) and sets those of 2D drawing, draw() queues one quad, end() draws
// the queue and puts the saved states back. Quads are drawn in the order
// given; consecutive quads of one texture go out in one draw call.
//
// Positions are pixels of the viewport (top-left origin). A quad is the
// source rectangle's size, moved by -centre and then by the position, and
// finally transformed by the sprite's transform (x' = x * _11 + y * _21 + _41,
// y' = x * _12 + y * _22 + _42).
//
// UI thread; the caller holds the device lock.

#include "platform/gfx/IGfxDevice.h"

#include <memory>
#include <vector>

namespace platform::gfx {

enum SpriteFlags : uint32_t {
    kSpriteAlphaBlend = 0x10,
    kSpriteDoNotSaveState = 0x01,
};

// One quad as it went to the device: corner positions (top-left, top-right,
// bottom-right, bottom-left), texture coordinates of the top-left and
// bottom-right corners, colour and texture.
struct GfxSpriteQuad {
    Vec2 corners[4];
    Vec2 uv0, uv1;
    Color color = 0;
    const GfxTexture* texture = nullptr;
};

class GfxSprite {
public:
    explicit GfxSprite(IGfxDevice* device);
    ~GfxSprite();
    GfxSprite(const GfxSprite&) = delete;
    GfxSprite& operator=(const GfxSprite&) = delete;

    IGfxDevice* device() const { return m_device; }

    GfxResult begin(uint32_t flags);
    // src: the texture's pixels to draw (null: the whole texture); centre and
    // position may be null (0, 0). A null texture draws the colour alone.
    GfxResult draw(const TexturePtr& texture, const Rect* src, const Vec3* centre, const Vec3* position, Color color);
    // Draws what is queued without ending.
    GfxResult flush();
    GfxResult end();
    bool isDrawing() const { return m_drawing; }

    void setTransform(const Matrix& transform) { m_transform = transform; }
    const Matrix& transform() const { return m_transform; }

    // Device loss: nothing to do (the sprite keeps no device objects) but the
    // calls are kept so owners can forward the notifications.
    void onLostDevice() {}
    void onResetDevice() {}

    // Test hook: every quad drawn is appended here while a history is set.
    void setHistory(std::vector<GfxSpriteQuad>* history) { m_history = history; }

private:
    void setDrawingStates();

    IGfxDevice* m_device;
    Matrix m_transform;
    bool m_drawing = false;
    uint32_t m_flags = 0;
    std::unique_ptr<IGfxStateBlock> m_saved;
    std::vector<GfxSpriteQuad> m_queue;
    std::vector<TexturePtr> m_queueTextures;
    std::vector<GfxSpriteQuad>* m_history = nullptr;
};

}
