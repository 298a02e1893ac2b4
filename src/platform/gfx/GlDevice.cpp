#include "platform/gfx/GlDevice.h"

#include "platform/gfx/GlDeviceImpl.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// [SECTION] shaders
// [SECTION] textures and meshes
// [SECTION] device: frame, reset, present
// [SECTION] device: drawing
// Composition and the window's swap are in WindowPresent.cpp.

namespace platform::gfx {

namespace {

// ---------------------------------------------------------------- shaders
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uWorld;
uniform mat4 uViewProj;
uniform bool uPretransformed;
uniform vec4 uViewport;      // x, y, width, height in pixels
uniform bool uLighting;
uniform bool uUseVertexColor;
uniform vec4 uAmbient;       // the ambient render state
uniform vec4 uMatDiffuse, uMatAmbient, uMatEmissive;
uniform int uLightCount;
// Directional lights: xyz the direction the light shines in, w 0. Point
// lights: xyz the position in world space, w 1.
uniform vec4 uLightVec[4];
uniform vec4 uLightAtten[4]; // point lights: constant, linear, quadratic, range
uniform vec4 uLightDiffuse[4];
uniform vec4 uLightAmbient[4];
out vec4 vColor;
out vec2 vUv;
void main() {
    if (uPretransformed) {
        vec2 ndc = vec2((aPos.x - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        1.0 - (aPos.y - uViewport.y) / uViewport.w * 2.0);
        gl_Position = vec4(ndc, aPos.z * 2.0 - 1.0, 1.0);
        vColor = aColor;
    } else {
        vec4 world = uWorld * vec4(aPos, 1.0);
        vec4 clip = uViewProj * world;
        clip.z = clip.z * 2.0 - clip.w; // depth 0..1 to GL's -1..1
        gl_Position = clip;
        vec4 diffuse = uUseVertexColor ? aColor : uMatDiffuse;
        if (uLighting) {
            vec3 n = normalize(mat3(uWorld) * aNormal);
            vec3 c = uMatEmissive.rgb + uAmbient.rgb * uMatAmbient.rgb;
            for (int i = 0; i < uLightCount; ++i) {
                vec3 toLight = -uLightVec[i].xyz;
                float atten = 1.0;
                if (uLightVec[i].w > 0.5) {
                    vec3 d = uLightVec[i].xyz - world.xyz;
                    float dist = length(d);
                    vec4 a = uLightAtten[i];
                    if (dist > a.w)
                        continue; // out of range: not even its ambient part
                    float k = a.x + a.y * dist + a.z * dist * dist;
                    atten = k > 0.0 ? 1.0 / k : 1.0;
                    toLight = dist > 0.0 ? d / dist : n;
                }
                c += atten * uLightAmbient[i].rgb * uMatAmbient.rgb;
                c += atten * uLightDiffuse[i].rgb * diffuse.rgb * max(dot(n, toLight), 0.0);
            }
            vColor = vec4(clamp(c, 0.0, 1.0), diffuse.a);
        } else {
            vColor = uUseVertexColor ? aColor : vec4(1.0);
        }
    }
    vUv = aUv;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
uniform bool uHasTexture;
uniform int uColorOp, uColorArg1, uColorArg2, uAlphaOp, uAlphaArg1, uAlphaArg2;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaRef;
out vec4 fragColor;
vec4 arg(int a, vec4 tex) { return a == 2 ? tex : vColor; } // texture, else diffuse/current
vec4 op(int o, int a1, int a2, vec4 tex) {
    if (o == 2) return arg(a1, tex);
    if (o == 3) return arg(a2, tex);
    if (o == 4) return arg(a1, tex) * arg(a2, tex);
    return vColor;
}
bool passes(float a) {
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return a < uAlphaRef;
    if (uAlphaFunc == 3) return a == uAlphaRef;
    if (uAlphaFunc == 4) return a <= uAlphaRef;
    if (uAlphaFunc == 5) return a > uAlphaRef;
    if (uAlphaFunc == 6) return a != uAlphaRef;
    if (uAlphaFunc == 7) return a >= uAlphaRef;
    return true;
}
void main() {
    vec4 tex = uHasTexture ? texture(uTexture, vUv) : vec4(1.0);
    int colorOp = uColorOp, alphaOp = uAlphaOp;
    // A stage without a texture passes the diffuse colour on.
    if (!uHasTexture) { colorOp = 0; alphaOp = 0; }
    vec4 c = vec4(op(colorOp, uColorArg1, uColorArg2, tex).rgb, op(alphaOp, uAlphaArg1, uAlphaArg2, tex).a);
    if (uAlphaTest && !passes(c.a)) discard;
    fragColor = c;
}
)";

GLuint compile(GLenum type, const char* source)
{
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "[Error] GlDevice: shader compile failed: %s\n", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}

GLuint linkProgram(const char* vertexSource, const char* fragmentSource)
{
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource), fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        glDeleteShader(vs);
        glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    GLC(glAttachShader(program, vs));
    GLC(glAttachShader(program, fs));
    GLC(glLinkProgram(program));
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "[Error] GlDevice: program link failed: %s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

namespace {

// ---------------------------------------------------------------- textures and meshes
// GL names belong to the context they were made in. An object that outlives
// its context (or dies while another context is current) is not deleted:
// the context took its names with it, or will.
class GlTexture : public GfxTexture {
public:
    GlTexture(uint32_t w, uint32_t h) : GfxTexture(w, h), owner(SDL_GL_GetCurrentContext()) { glGenTextures(1, &name); }
    ~GlTexture() override
    {
        if (owner && SDL_GL_GetCurrentContext() == owner)
            glDeleteTextures(1, &name);
    }
    GLuint name = 0;
    SDL_GLContext owner;
};

class GlMeshData : public GfxBackendData {
public:
    GlMeshData() : owner(SDL_GL_GetCurrentContext()) {}
    ~GlMeshData() override
    {
        if (owner && SDL_GL_GetCurrentContext() == owner) {
            glDeleteBuffers(1, &vbo);
            glDeleteBuffers(1, &ibo);
            glDeleteVertexArrays(1, &vao);
        }
    }
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t revision = 0;
    SDL_GLContext owner;
};

GLenum blendFactor(uint32_t v)
{
    switch (v) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
    }
}

GLenum compareFunc(uint32_t v)
{
    static const GLenum table[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return v < 9 ? table[v] : GL_LEQUAL;
}

GLenum primitiveMode(PrimitiveType t)
{
    switch (t) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

struct UpVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4]; // r, g, b, a
    float uv[2];
};

}

bool GlDevice::Impl::makeFrame(uint32_t w, uint32_t h)
{
    freeFrame();
    width = w, height = h;
    frameOpen = drawnDirect = stale = false;
    GLC(glGenTextures(1, &colorTex));
    GLC(glBindTexture(GL_TEXTURE_2D, colorTex));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    GLC(glGenRenderbuffers(1, &depthRb));
    GLC(glBindRenderbuffer(GL_RENDERBUFFER, depthRb));
    GLC(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h));
    GLC(glGenFramebuffers(1, &fbo));
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GLC(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0));
    GLC(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb));
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        GLC(glClearColor(0, 0, 0, 1));
        GLC(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    }
    return ok;
}

GLuint GlDevice::Impl::target()
{
    if (redrawing)
        return fbo;
    if (!frameOpen) {
        frameOpen = true;
        drawnDirect = armed && canDrawDirect(*this);
        armed = false;
        if (!drawnDirect)
            stale = false; // this frame goes into the own buffer
    }
    return drawnDirect ? 0 : fbo;
}

void GlDevice::Impl::freeFrame()
{
    if (fbo)
        glDeleteFramebuffers(1, &fbo);
    if (depthRb)
        glDeleteRenderbuffers(1, &depthRb);
    if (colorTex)
        glDeleteTextures(1, &colorTex);
    fbo = depthRb = colorTex = 0;
}

// ---------------------------------------------------------------- device: frame, reset, present
GlDevice::GlDevice() : m_impl(std::make_unique<Impl>()) {}

GfxResult GlDevice::create(window::Window& window, PresentParameters& params, std::shared_ptr<IGfxDevice>& out)
{
    out.reset();
    window::Window* top = window.topLevel();
    if (!top->nativeWindow() || !top->glContext())
        return kNotAvailable;
    std::shared_ptr<GlDevice> device(new GlDevice());
    Impl& d = *device->m_impl;
    d.window = &window;
    d.windowId = window.id();
    d.sdl = static_cast<SDL_Window*>(top->nativeWindow());
    d.context = static_cast<SDL_GLContext>(top->glContext());
    d.makeCurrent();
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) {
        params.backBufferWidth = static_cast<uint32_t>(std::max(1, window.windowRect().width()));
        params.backBufferHeight = static_cast<uint32_t>(std::max(1, window.windowRect().height()));
    }
    if (!d.makeFrame(params.backBufferWidth, params.backBufferHeight))
        return kNotAvailable;
    d.program = linkProgram(kVertexShader, kFragmentShader);
    if (!d.program)
        return kDriverInternalError;
    GLC(glGenVertexArrays(1, &d.upVao));
    GLC(glGenBuffers(1, &d.upVbo));
    device->m_params = params;
    d.composeWithAlpha = params.composeWithAlpha;
    device->m_state.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    glComposition()[d.sdl].push_back(&d);
    out = device;
    return kOk;
}

GlDevice::~GlDevice()
{
    Impl& d = *m_impl;
    auto& list = glComposition()[d.sdl];
    list.erase(std::remove(list.begin(), list.end(), &d), list.end());
    if (list.empty())
        glComposition().erase(d.sdl);
    // The context may already be gone with its window; GL names die with it.
    if ((window::WindowSystem::find(d.windowId) != nullptr)) {
        d.makeCurrent();
        d.freeFrame();
        glDeleteProgram(d.program);
        glDeleteBuffers(1, &d.upVbo);
        glDeleteVertexArrays(1, &d.upVao);
        if (d.composeProgram) {
            glDeleteProgram(d.composeProgram);
            glDeleteVertexArrays(1, &d.composeVao);
        }
    }
}

GfxResult GlDevice::reset(PresentParameters& params)
{
    Impl& d = *m_impl;
    if (!(window::WindowSystem::find(d.windowId) != nullptr))
        return kDeviceLost;
    d.makeCurrent();
    if (params.backBufferWidth == 0 || params.backBufferHeight == 0) {
        params.backBufferWidth = static_cast<uint32_t>(std::max(1, d.window->windowRect().width()));
        params.backBufferHeight = static_cast<uint32_t>(std::max(1, d.window->windowRect().height()));
    }
    if (!d.makeFrame(params.backBufferWidth, params.backBufferHeight))
        return kOutOfVideoMemory;
    m_params = params;
    d.composeWithAlpha = params.composeWithAlpha;
    m_state.setDefaults();
    m_state.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    return kOk;
}

GfxResult GlDevice::clear(uint32_t flags, Color color, float z, uint32_t stencil)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, d.target()));
    const Viewport& vp = m_state.viewport;
    GLC(glEnable(GL_SCISSOR_TEST));
    GLC(glScissor(vp.x, static_cast<GLint>(d.height) - static_cast<GLint>(vp.y + vp.height), vp.width, vp.height));
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
        GLC(glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                         ((color >> 24) & 0xFF) / 255.0f));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearZBuffer) {
        GLC(glDepthMask(GL_TRUE));
        GLC(glClearDepth(z));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        GLC(glStencilMask(0xFF));
        GLC(glClearStencil(static_cast<GLint>(stencil)));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    GLC(glClear(mask));
    GLC(glDisable(GL_SCISSOR_TEST));
    return kOk;
}

GfxResult GlDevice::beginScene()
{
    if (m_impl->inScene)
        return kInvalidCall;
    m_impl->inScene = true;
    m_impl->makeCurrent();
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, m_impl->target()));
    return kOk;
}

GfxResult GlDevice::endScene()
{
    if (!m_impl->inScene)
        return kInvalidCall;
    m_impl->inScene = false;
    return kOk;
}

GfxResult GlDevice::present()
{
    Impl& d = *m_impl;
    if (!(window::WindowSystem::find(d.windowId) != nullptr))
        return kDeviceLost;
    d.makeCurrent();
    composeAndSwap(*d.window->topLevel(), d.sdl, &d);
    d.frameOpen = false;
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, d.fbo));
    return kOk;
}

void GlDevice::setRedrawHook(std::function<void()> hook)
{
    m_impl->armed = static_cast<bool>(hook);
    m_impl->redraw = std::move(hook);
}

GfxResult GlDevice::readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    width = d.width, height = d.height;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    d.keepOwnFrame();
    GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo));
    GLC(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GLC(glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
    argb.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            argb[size_t(y) * width + x] = (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    return kOk;
}

// ---------------------------------------------------------------- device: drawing
GfxResult GlDevice::createTextureFromMemory(const void* data, size_t size, TexturePtr& out, ImageInfo* info)
{
    out.reset();
    DecodedImage image;
    if (!decodeImage(data, size, image))
        return kInvalidData;
    GfxResult r = createTexture(image.width, image.height, image.argb.data(), out);
    if (succeeded(r) && info)
        *info = image.info;
    return r;
}

GfxResult GlDevice::createTexture(uint32_t width, uint32_t height, const uint32_t* argb, TexturePtr& out)
{
    out.reset();
    if (width == 0 || height == 0)
        return kInvalidArg;
    m_impl->makeCurrent();
    auto tex = std::make_shared<GlTexture>(width, height);
    GLC(glBindTexture(GL_TEXTURE_2D, tex->name));
    GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb));
    out = tex;
    return kOk;
}

GfxResult GlDevice::updateTexture(GfxTexture& texture, const uint32_t* argb)
{
    auto* tex = dynamic_cast<GlTexture*>(&texture);
    if (!tex || !argb)
        return kInvalidArg;
    m_impl->makeCurrent();
    GLC(glBindTexture(GL_TEXTURE_2D, tex->name));
    GLC(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_BGRA, GL_UNSIGNED_BYTE, argb));
    return kOk;
}

namespace {

void applyStates(GlDevice::Impl& d, const GfxDeviceState& s, bool pretransformed, bool vertexColor)
{
    auto rs = [&](RenderState r) { return s.renderStates[static_cast<size_t>(r)]; };
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, d.target()));
    const Viewport& vp = s.viewport;
    GLC(glViewport(vp.x, static_cast<GLint>(d.height) - static_cast<GLint>(vp.y + vp.height), vp.width, vp.height));
    GLC(glDepthRange(vp.minZ, vp.maxZ));
    if (rs(RenderState::ZEnable)) {
        GLC(glEnable(GL_DEPTH_TEST));
        GLC(glDepthFunc(compareFunc(rs(RenderState::ZFunc))));
    } else {
        GLC(glDisable(GL_DEPTH_TEST));
    }
    GLC(glDepthMask(rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE));
    if (rs(RenderState::AlphaBlendEnable)) {
        GLC(glEnable(GL_BLEND));
        GLenum src = blendFactor(rs(RenderState::SrcBlend)), dst = blendFactor(rs(RenderState::DestBlend));
        // A frame composed with its alpha keeps each pixel's coverage in
        // alpha: it accumulates as one layer over another, so source-alpha
        // draws over a clear of 0x00000000 leave premultiplied colours.
        if (d.composeWithAlpha) {
            GLC(glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA));
        } else {
            GLC(glBlendFunc(src, dst));
        }
    } else {
        GLC(glDisable(GL_BLEND));
    }
    // Front faces are clockwise on screen; the cull mode names the winding culled.
    uint32_t cull = rs(RenderState::CullMode);
    if (cull == kCullNone || pretransformed) {
        GLC(glDisable(GL_CULL_FACE));
    } else {
        GLC(glEnable(GL_CULL_FACE));
        GLC(glCullFace(GL_BACK));
        GLC(glFrontFace(cull == kCullCcw ? GL_CW : GL_CCW));
    }
    GLC(glPolygonMode(GL_FRONT_AND_BACK, rs(RenderState::FillMode) == kFillWireframe ? GL_LINE : GL_FILL));

    GLC(glUseProgram(d.program));
    Matrix viewProj{};
    {
        // Row vectors: clip = p * world * view * proj. Uploading the row-major
        // matrices unchanged gives GLSL their transposes, so M * v is right.
        float r[4][4] = {};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r[i][j] += s.view.m[i][k] * s.projection.m[k][j];
        std::memcpy(viewProj.m, r, sizeof r);
    }
    GLC(glUniformMatrix4fv(d.loc("uWorld"), 1, GL_FALSE, &s.world.m[0][0]));
    GLC(glUniformMatrix4fv(d.loc("uViewProj"), 1, GL_FALSE, &viewProj.m[0][0]));
    GLC(glUniform1i(d.loc("uPretransformed"), pretransformed ? 1 : 0));
    GLC(glUniform4f(d.loc("uViewport"), float(vp.x), float(vp.y), float(vp.width), float(vp.height)));
    GLC(glUniform1i(d.loc("uLighting"), rs(RenderState::Lighting) ? 1 : 0));
    GLC(glUniform1i(d.loc("uUseVertexColor"), vertexColor && rs(RenderState::ColorVertex) ? 1 : 0));
    Color amb = rs(RenderState::Ambient);
    GLC(glUniform4f(d.loc("uAmbient"), ((amb >> 16) & 0xFF) / 255.0f, ((amb >> 8) & 0xFF) / 255.0f,
                    (amb & 0xFF) / 255.0f, ((amb >> 24) & 0xFF) / 255.0f));
    const Material& m = s.material;
    GLC(glUniform4f(d.loc("uMatDiffuse"), m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a));
    GLC(glUniform4f(d.loc("uMatAmbient"), m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a));
    GLC(glUniform4f(d.loc("uMatEmissive"), m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a));
    int count = 0;
    float vecs[kMaxLights * 4], attens[kMaxLights * 4], diffs[kMaxLights * 4], ambs[kMaxLights * 4];
    for (uint32_t i = 0; i < kMaxLights; ++i) {
        if (!s.lightOn[i])
            continue;
        const Light& l = s.lights[i];
        float* v = &vecs[count * 4];
        if (l.type == LightType::Directional) {
            Vec3 dir = l.direction;
            float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
            if (len > 0)
                dir = {dir.x / len, dir.y / len, dir.z / len};
            v[0] = dir.x, v[1] = dir.y, v[2] = dir.z, v[3] = 0;
        } else {
            // A spot light's cone is not kept: it lights as a point light.
            v[0] = l.position.x, v[1] = l.position.y, v[2] = l.position.z, v[3] = 1;
        }
        float* a = &attens[count * 4];
        a[0] = l.attenuation0, a[1] = l.attenuation1, a[2] = l.attenuation2, a[3] = l.range;
        diffs[count * 4] = l.diffuse.r, diffs[count * 4 + 1] = l.diffuse.g, diffs[count * 4 + 2] = l.diffuse.b,
                     diffs[count * 4 + 3] = l.diffuse.a;
        ambs[count * 4] = l.ambient.r, ambs[count * 4 + 1] = l.ambient.g, ambs[count * 4 + 2] = l.ambient.b,
                    ambs[count * 4 + 3] = l.ambient.a;
        ++count;
    }
    GLC(glUniform1i(d.loc("uLightCount"), count));
    if (count) {
        GLC(glUniform4fv(d.loc("uLightVec"), count, vecs));
        GLC(glUniform4fv(d.loc("uLightAtten"), count, attens));
        GLC(glUniform4fv(d.loc("uLightDiffuse"), count, diffs));
        GLC(glUniform4fv(d.loc("uLightAmbient"), count, ambs));
    }
    auto tss = [&](TextureStageState t) { return static_cast<GLint>(s.stageStates[0][static_cast<size_t>(t)]); };
    auto* tex = dynamic_cast<GlTexture*>(s.textures[0].get());
    GLC(glActiveTexture(GL_TEXTURE0));
    GLC(glBindTexture(GL_TEXTURE_2D, tex ? tex->name : 0));
    GLC(glUniform1i(d.loc("uTexture"), 0));
    GLC(glUniform1i(d.loc("uHasTexture"), tex && tss(TextureStageState::ColorOp) != kTopDisable ? 1 : 0));
    if (tex) {
        auto smp = [&](SamplerState t) { return s.samplerStates[0][static_cast<size_t>(t)]; };
        auto filter = [](uint32_t f) { return f == kFilterPoint || f == kFilterNone ? GL_NEAREST : GL_LINEAR; };
        auto wrap = [](uint32_t a) {
            return a == kAddressClamp ? GL_CLAMP_TO_EDGE : a == kAddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
        };
        GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter(smp(SamplerState::MagFilter))));
        GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter(smp(SamplerState::MinFilter))));
        GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(smp(SamplerState::AddressU))));
        GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(smp(SamplerState::AddressV))));
    }
    GLC(glUniform1i(d.loc("uColorOp"), tss(TextureStageState::ColorOp)));
    GLC(glUniform1i(d.loc("uColorArg1"), tss(TextureStageState::ColorArg1)));
    GLC(glUniform1i(d.loc("uColorArg2"), tss(TextureStageState::ColorArg2)));
    GLC(glUniform1i(d.loc("uAlphaOp"), tss(TextureStageState::AlphaOp)));
    GLC(glUniform1i(d.loc("uAlphaArg1"), tss(TextureStageState::AlphaArg1)));
    GLC(glUniform1i(d.loc("uAlphaArg2"), tss(TextureStageState::AlphaArg2)));
    GLC(glUniform1i(d.loc("uAlphaTest"), rs(RenderState::AlphaTestEnable) ? 1 : 0));
    GLC(glUniform1i(d.loc("uAlphaFunc"), static_cast<GLint>(rs(RenderState::AlphaFunc))));
    GLC(glUniform1f(d.loc("uAlphaRef"), (rs(RenderState::AlphaRef) & 0xFF) / 255.0f));
}

}

GfxResult GlDevice::drawSubset(const GfxMesh& mesh, uint32_t attributeId)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    auto* data = dynamic_cast<GlMeshData*>(mesh.backendData());
    if (!data || data->revision != mesh.revision()) {
        auto fresh = std::make_unique<GlMeshData>();
        GLC(glGenVertexArrays(1, &fresh->vao));
        GLC(glGenBuffers(1, &fresh->vbo));
        GLC(glGenBuffers(1, &fresh->ibo));
        GLC(glBindVertexArray(fresh->vao));
        GLC(glBindBuffer(GL_ARRAY_BUFFER, fresh->vbo));
        GLC(glBufferData(GL_ARRAY_BUFFER, mesh.vertices().size() * sizeof(MeshVertex), mesh.vertices().data(),
                         GL_STATIC_DRAW));
        GLC(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, fresh->ibo));
        GLC(glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices().size() * sizeof(uint32_t), mesh.indices().data(),
                         GL_STATIC_DRAW));
        GLC(glEnableVertexAttribArray(0));
        GLC(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, position)));
        GLC(glEnableVertexAttribArray(1));
        GLC(glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal)));
        GLC(glDisableVertexAttribArray(2));
        GLC(glEnableVertexAttribArray(3));
        GLC(glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv)));
        fresh->revision = mesh.revision();
        data = fresh.get();
        mesh.setBackendData(std::move(fresh));
    }
    applyStates(d, m_state, false, false);
    GLC(glBindVertexArray(data->vao));
    GLC(glVertexAttrib4f(2, 1, 1, 1, 1));
    for (const MeshSubset& s : mesh.subsets()) {
        if (s.attributeId != attributeId || s.indexCount == 0)
            continue;
        GLC(glDrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, (void*)(uintptr_t(s.indexStart) * 4)));
    }
    GLC(glBindVertexArray(0));
    return kOk;
}

GfxResult GlDevice::drawPrimitiveUP(PrimitiveType type, const GfxVertex* vertices, uint32_t vertexCount,
                                    bool pretransformed)
{
    if (!vertices)
        return kInvalidCall;
    if (vertexCount == 0)
        return kOk;
    Impl& d = *m_impl;
    d.makeCurrent();
    std::vector<UpVertex> up(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const GfxVertex& v = vertices[i];
        up[i] = {{v.position.x, v.position.y, v.position.z},
                 {0, 0, -1},
                 {uint8_t(v.color >> 16), uint8_t(v.color >> 8), uint8_t(v.color), uint8_t(v.color >> 24)},
                 {v.uv.x, v.uv.y}};
    }
    applyStates(d, m_state, pretransformed, true);
    GLC(glBindVertexArray(d.upVao));
    GLC(glBindBuffer(GL_ARRAY_BUFFER, d.upVbo));
    GLC(glBufferData(GL_ARRAY_BUFFER, up.size() * sizeof(UpVertex), up.data(), GL_STREAM_DRAW));
    GLC(glEnableVertexAttribArray(0));
    GLC(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, pos)));
    GLC(glEnableVertexAttribArray(1));
    GLC(glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, normal)));
    GLC(glEnableVertexAttribArray(2));
    GLC(glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UpVertex), (void*)offsetof(UpVertex, color)));
    GLC(glEnableVertexAttribArray(3));
    GLC(glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, uv)));
    GLC(glDrawArrays(primitiveMode(type), 0, static_cast<GLsizei>(vertexCount)));
    GLC(glBindVertexArray(0));
    return kOk;
}

}
