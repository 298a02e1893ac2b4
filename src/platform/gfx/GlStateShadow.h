#pragma once
// What a device last set in its GL context for drawing (framebuffer,
// viewport, depth, blending, culling, program, vertex array, texture), so
// a run of draws sends only the states that change. The context is shared
// with the window's other devices, its composition and the native controls:
// a shadow is trusted only while its device is the last that drew in the
// context, and forgotten whenever anything else may have touched it.
// Inside platform/gfx.

#include <cstdint>

namespace platform::gfx {

struct GlStateShadow {
    bool valid = false;
    unsigned int framebuffer = 0;
    int viewport[4] = {};
    float depthRange[2] = {};
    bool depthTest = false;
    unsigned int depthFunc = 0;
    bool depthWrite = false;
    bool blend = false;
    unsigned int blendFactors[4] = {};
    bool cull = false;
    unsigned int frontFace = 0;
    unsigned int polygonMode = 0;
    unsigned int program = 0;
    unsigned int vertexArray = 0;
    unsigned int texture = 0;
    bool whiteVertexColor = false;
    bool scissor = false;
    int scissorBox[4] = {};

    void forget() { *this = GlStateShadow{}; }
};

}
