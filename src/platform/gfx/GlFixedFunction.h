#pragma once
// The shader programs that emulate the fixed-function pipeline on the OpenGL
// device. Each combination of states that changes what a vertex or a pixel
// does (pretransformed or not, lighting and how many lights of which kind,
// vertex colours, the texture stage's operations, the alpha test) gets a
// program of its own, built the first time it is drawn with: software
// rasterisers run every branch of a shader that decides by uniforms, so
// deciding at build time keeps each draw to the work it needs.
//
// Uniform values are kept per program and sent only when they change.
// Inside platform/gfx; the GL context must be current.

#include "platform/gfx/GfxDeviceBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace platform::gfx {

class GlFixedFunction {
public:
    GlFixedFunction() = default;
    ~GlFixedFunction();
    GlFixedFunction(const GlFixedFunction&) = delete;
    GlFixedFunction& operator=(const GlFixedFunction&) = delete;

    // Binds the program for the states (unless bound names it already, then
    // bound names it) and brings its uniforms up to date; false when it does
    // not build (logged once per combination). viewProj is the view times
    // projection matrix.
    bool prepare(const GfxDeviceState& s, bool pretransformed, bool vertexColor, const Matrix& viewProj,
                 unsigned int& bound);

    // Forgets the programs without deleting them (their context is gone).
    void abandon();

private:
    enum Uniform : uint32_t {
        kWorld, kViewProj, kViewport, kAmbient, kMatDiffuse, kMatAmbient, kMatEmissive,
        kLightVec, kLightAtten, kLightDiffuse, kLightAmbient, kTexture, kAlphaRef, kUniformCount
    };
    struct Program {
        unsigned int name = 0;
        std::array<int, kUniformCount> location{};
        // The last values sent, per uniform (a matrix or up to four vec4s).
        std::array<std::array<float, 16>, kUniformCount> sent{};
        std::array<bool, kUniformCount> known{};
    };

    static uint32_t keyOf(const GfxDeviceState& s, bool pretransformed, bool vertexColor);
    static std::unique_ptr<Program> build(uint32_t key);
    static void send(Program& p, Uniform u, const float* values, uint32_t count, bool matrix = false);
    static void sendInt(Program& p, Uniform u, int value);

    std::unordered_map<uint32_t, std::unique_ptr<Program>> m_programs;
};

}
