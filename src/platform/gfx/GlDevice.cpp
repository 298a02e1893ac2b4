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
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <memory>
#include <string>
#include <vector>

// [SECTION] shaders
// [SECTION] textures and meshes
// [SECTION] device: frame, reset, present
// [SECTION] device: drawing
// Composition and the window's swap are in WindowPresent.cpp.

namespace platform::gfx {

namespace {

// Triangles drawn between flushes of a large frame (GlDevice::drawSubset):
// fewer flush more often than the overlap repays (each wakes every worker).
constexpr uint32_t kTrianglesPerFlush = 3000;

// The software rasteriser's pool of worker threads. Every flush, however
// small (a blinking marker, a caret), wakes each worker, so the pool stays
// below the rasteriser's own choice of one a core: one a usable core but
// one (the drawing thread and the display server need theirs; a worker a
// core fills a 3D room slower on four cores than three do), at least two,
// at most six, which fill a whole room about a fifth faster than four on a
// large machine while the waiting lobby stays far under its wake-up
// budget. A large frame is flushed in parts only when a core is left for
// the drawing thread beside the workers and the display server: on fewer,
// the parts cost more than the overlap gains. Set before main, so before any
// display or GL context exists; a pool set in the environment is kept.
constexpr int kMostWorkers = 6;

struct RasteriserPool {
    bool fromEnvironment = false;
    bool flushInParts = false;
};

RasteriserPool g_pool = [] {
    RasteriserPool pool;
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
    int workers = std::min({kMostWorkers, usable, std::max(2, usable - 1)});
    if (const char* asked = std::getenv("LP_NUM_THREADS")) {
        pool.fromEnvironment = true;
        workers = std::atoi(asked);
    } else {
        ::setenv("LP_NUM_THREADS", std::to_string(workers).c_str(), 1);
    }
    pool.flushInParts = workers > 0 && usable >= workers + 2;
    return pool;
}();

// A new w x h texture (bound) for a frame buffer to draw into, read a texel a
// pixel; nothing in it yet.
GLuint newTargetTexture(uint32_t w, uint32_t h, GLenum format, GLint internalFormat = GL_RGBA8)
{
    GLuint name = 0;
    GLC(glGenTextures(1, &name));
    GLC(glBindTexture(GL_TEXTURE_2D, name));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    return name;
}

// ---------------------------------------------------------------- shaders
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
    GLint sampling[4] = {}; // magnification, minification, wrap s, wrap t as last set
    bool opaque = false;    // every texel's alpha is 255
    SDL_GLContext owner;
    // The whole texture stretched (linearly) to the size it was last drawn
    // at, kept while the texture stays as it is (a dialog's background).
    TexturePtr stretched;
};

bool allOpaque(const uint32_t* argb, size_t count)
{
    if (!argb)
        return false;
    uint32_t alpha = 0xFF000000u;
    for (size_t i = 0; i < count; ++i)
        alpha &= argb[i];
    return alpha == 0xFF000000u;
}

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

// Bytes of the stream buffer drawPrimitiveUP appends to.
constexpr GLsizeiptr kUpStreamBytes = 1 << 20;

struct UpVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4]; // r, g, b, a
    float uv[2];
};

}

bool GlDevice::Impl::makeFrame(uint32_t w, uint32_t h)
{
    forgetGlStates();
    freeFrame();
    width = w, height = h;
    frameOpen = drawnDirect = stale = false;
    keptUnder.clear(); // the new buffer holds nothing of the window
    colorTex = newTargetTexture(w, h, GL_RGBA);
    GLC(glGenRenderbuffers(1, &depthRb));
    GLC(glBindRenderbuffer(GL_RENDERBUFFER, depthRb));
    GLC(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h));
    GLC(glGenFramebuffers(1, &fbo));
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GLC(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0));
    GLC(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb));
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // A frame not drawn yet shows nothing: over what lies beneath when composed with alpha.
        GLC(glClearColor(0, 0, 0, composeWithAlpha ? 0.0f : 1.0f));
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
        partial = hasArea && (drawnDirect ? windowKeepsFrame(sdl) : !stale);
        if (partial && drawnDirect)
            area = shownPart(*this, area);
        if (drawnDirect)
            loseWindowFrame(sdl); // until this frame is composed
        else
            stale = false; // this frame goes into the own buffer
    }
    return drawnDirect ? 0 : fbo;
}

bool GlDevice::Impl::partialBox(const int box[4], int out[4]) const
{
    if (!partial || redrawing)
        return false;
    // The area's rows counted from the bottom, as GL counts them.
    const int left = std::max(box[0], area.left), right = std::min(box[0] + box[2], area.right);
    const int bottom = std::max(box[1], int(height) - area.bottom), top = std::min(box[1] + box[3], int(height) - area.top);
    out[0] = left, out[1] = bottom, out[2] = std::max(0, right - left), out[3] = std::max(0, top - bottom);
    return true;
}

void GlDevice::Impl::freeLayer()
{
    if (layerFbo)
        glDeleteFramebuffers(1, &layerFbo);
    if (layerTex)
        glDeleteTextures(1, &layerTex);
    layerFbo = layerTex = 0;
    layerKept = false;
}

bool GlDevice::Impl::copyLayer(bool intoLayer)
{
    makeCurrent();
    const GLuint frame = target();
    const bool part = partial && !redrawing;
    // Only a whole frame starts a layer; a part updates one kept before.
    if (intoLayer ? part && !layerKept : !layerKept)
        return false;
    forgetGlStates();
    // A layer is made for the target its whole frame went to. The window
    // keeps its rows top down and its pixels as blue, green, red: a layer
    // for it is kept the same way, so the software rasteriser copies it back
    // row by row; in the order or format of the own buffer, each copy would
    // be a textured draw over every pixel. A layer used with the other target
    // (a frame drawn again into the own buffer through the redraw hook) is
    // still copied right, only slower.
    const bool forWindow = frame == 0;
    if (intoLayer && !part && layerTex && layerTopDown != forWindow)
        freeLayer();
    if (!layerTex) {
        // The unsized format with blue-first pixels is what Mesa stores as
        // the window's order; the own buffer's sized one is not.
        layerTex = forWindow ? newTargetTexture(width, height, GL_BGRA, GL_RGBA)
                             : newTargetTexture(width, height, GL_RGBA);
        layerTopDown = forWindow;
        GLC(glGenFramebuffers(1, &layerFbo));
        GLC(glBindFramebuffer(GL_FRAMEBUFFER, layerFbo));
        GLC(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTex, 0));
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            freeLayer();
            GLC(glBindFramebuffer(GL_FRAMEBUFFER, frame));
            return false;
        }
    }
    int box[4] = {0, 0, int(width), int(height)};
    partialBox(box, box);
    if (box[2] > 0 && box[3] > 0) {
        // The box in the frame, and where it lies in the layer: the same
        // rows, or the same rows counted from the top.
        const int x0 = box[0], x1 = box[0] + box[2], y0 = box[1], y1 = box[1] + box[3];
        const int ly0 = layerTopDown ? int(height) - y0 : y0, ly1 = layerTopDown ? int(height) - y1 : y1;
        // A copy without scissor, of one size: nothing scaled or blended.
        GLC(glDisable(GL_SCISSOR_TEST));
        GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, intoLayer ? frame : layerFbo));
        GLC(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, intoLayer ? layerFbo : frame));
        if (intoLayer) {
            GLC(glBlitFramebuffer(x0, y0, x1, y1, x0, ly0, x1, ly1, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        } else {
            GLC(glBlitFramebuffer(x0, ly0, x1, ly1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        }
    }
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, frame));
    if (intoLayer)
        layerKept = true;
    return true;
}

void GlDevice::Impl::freeFrame()
{
    freeLayer();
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
    d.composeWithAlpha = params.composeWithAlpha;
    if (!d.makeFrame(params.backBufferWidth, params.backBufferHeight))
        return kNotAvailable;
    GLC(glGenVertexArrays(1, &d.upVao));
    GLC(glGenBuffers(1, &d.upVbo));
    device->m_params = params;
    device->m_state.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    std::vector<Impl*>& composed = glComposition()[d.sdl];
    if (composed.empty())
        forgetWindowFrame(d.sdl); // a new native window may reuse a gone one's address
    composed.push_back(&d);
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
    forgetGlStates();
    // The context may already be gone with its window; GL names die with it.
    if ((window::WindowSystem::find(d.windowId) != nullptr)) {
        d.makeCurrent();
        d.freeFrame();
        glDeleteBuffers(1, &d.upVbo);
        glDeleteVertexArrays(1, &d.upVao);
        if (d.composeProgram) {
            glDeleteProgram(d.composeProgram);
            glDeleteVertexArrays(1, &d.composeVao);
        }
    } else {
        d.programs.abandon();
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
    d.composeWithAlpha = params.composeWithAlpha;
    if (!d.makeFrame(params.backBufferWidth, params.backBufferHeight))
        return kOutOfVideoMemory;
    m_params = params;
    m_state.setDefaults();
    m_state.viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    return kOk;
}

GfxResult GlDevice::clear(uint32_t flags, Color color, float z, uint32_t stencil)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    forgetGlStates();
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, d.target()));
    const Viewport& vp = m_state.viewport;
    int box[4] = {int(vp.x), static_cast<int>(d.height) - static_cast<int>(vp.y + vp.height), int(vp.width),
                  int(vp.height)};
    d.partialBox(box, box);
    GLC(glEnable(GL_SCISSOR_TEST));
    GLC(glScissor(box[0], box[1], box[2], box[3]));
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
    forgetGlStates();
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
    forgetGlStates();
    composeAndSwap(*d.window->topLevel(), d.sdl, &d);
    d.unflushedTriangles = 0;
    d.frameOpen = false;
    d.partial = d.hasArea = false;
    forgetGlStates();
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, d.fbo));
    return kOk;
}

void GlDevice::setFrameArea(const Rect* area)
{
    Impl& d = *m_impl;
    d.hasArea = area && area->width() > 0 && area->height() > 0;
    if (d.hasArea)
        d.area = *area;
}

bool GlDevice::drawsOnlyArea(Rect& area)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    d.target();
    if (!d.partial || d.redrawing)
        return false;
    area = d.area;
    return true;
}

bool GlDevice::keepLayer() { return m_impl->copyLayer(true); }

bool GlDevice::drawKeptLayer() { return m_impl->copyLayer(false); }

bool GlDevice::hasKeptLayer() const { return m_impl->layerKept; }

void GlDevice::setRedrawHook(std::function<void()> hook)
{
    m_impl->armed = static_cast<bool>(hook);
    m_impl->redraw = std::move(hook);
}

GfxResult GlDevice::readBackBuffer(std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    forgetGlStates();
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
    forgetGlStates();
    auto tex = std::make_shared<GlTexture>(width, height);
    GLC(glBindTexture(GL_TEXTURE_2D, tex->name));
    GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb));
    tex->opaque = allOpaque(argb, size_t(width) * height);
    out = tex;
    return kOk;
}

GfxResult GlDevice::updateTexture(GfxTexture& texture, const uint32_t* argb)
{
    auto* tex = dynamic_cast<GlTexture*>(&texture);
    if (!tex || !argb)
        return kInvalidArg;
    m_impl->makeCurrent();
    forgetGlStates();
    GLC(glBindTexture(GL_TEXTURE_2D, tex->name));
    GLC(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width(), tex->height(), GL_BGRA, GL_UNSIGNED_BYTE, argb));
    tex->opaque = allOpaque(argb, size_t(tex->width()) * tex->height());
    tex->stretched.reset();
    return kOk;
}

namespace {

// The device whose shadow describes the current context; none after
// anything else (composition, the native controls, texture uploads, a
// clear) may have changed it.
const GlDevice::Impl* g_shadowOwner = nullptr;

template <typename T, typename F>
void update(T& shadowed, T value, bool valid, F&& set)
{
    if (valid && shadowed == value)
        return;
    shadowed = value;
    set();
}

void enable(GLenum capability, bool on)
{
    if (on)
        GLC(glEnable(capability));
    else
        GLC(glDisable(capability));
}

// Whether a pretransformed draw leaves every fragment with alpha 1 as the
// program computes it (stage 0 only), given whether all its vertex colours
// are opaque.
bool alphaIsOne(const GfxDeviceState& s, bool verticesOpaque)
{
    auto tss = [&](TextureStageState t) { return s.stageStates[0][static_cast<size_t>(t)]; };
    if (!s.textures[0] || tss(TextureStageState::ColorOp) == kTopDisable)
        return verticesOpaque;
    auto* tex = dynamic_cast<GlTexture*>(s.textures[0].get());
    if (!tex)
        return false;
    auto arg = [&](TextureStageState a) { return tss(a) == kTaTexture ? tex->opaque : verticesOpaque; };
    switch (tss(TextureStageState::AlphaOp)) {
    case kTopSelectArg1: return arg(TextureStageState::AlphaArg1);
    case kTopSelectArg2: return arg(TextureStageState::AlphaArg2);
    case kTopModulate: return arg(TextureStageState::AlphaArg1) && arg(TextureStageState::AlphaArg2);
    default: return verticesOpaque;
    }
}

// Blending that leaves the source unchanged where its alpha is 1.
bool keepsOpaqueSource(uint32_t src, uint32_t dst)
{
    return (src == kBlendSrcAlpha || src == kBlendOne) && (dst == kBlendInvSrcAlpha || dst == kBlendZero);
}

// Sets the GL states a draw needs, leaving those that already hold; false
// when the states' program does not build. An opaque draw (alpha 1 on every
// fragment) skips a blend that would leave it unchanged: on the software
// rasteriser, reading back the target costs as much as the draw itself.
bool applyStates(GlDevice::Impl& d, const GfxDeviceState& s, bool pretransformed, bool vertexColor,
                 bool opaqueDraw = false, bool texelPerPixel = false)
{
    auto rs = [&](RenderState r) { return s.renderStates[static_cast<size_t>(r)]; };
    GlStateShadow& sh = d.shadow;
    if (g_shadowOwner != &d) {
        sh.forget();
        g_shadowOwner = &d;
    }
    const bool valid = sh.valid;
    if (!valid)
        GLC(glActiveTexture(GL_TEXTURE0));
    const GLuint target = d.target();
    update(sh.framebuffer, target, valid, [&] { GLC(glBindFramebuffer(GL_FRAMEBUFFER, target)); });
    const Viewport& vp = s.viewport;
    const int box[4] = {int(vp.x), static_cast<GLint>(d.height) - static_cast<GLint>(vp.y + vp.height), int(vp.width),
                        int(vp.height)};
    if (!valid || std::memcmp(box, sh.viewport, sizeof box) != 0) {
        std::memcpy(sh.viewport, box, sizeof box);
        GLC(glViewport(box[0], box[1], box[2], box[3]));
    }
    // A partial frame draws only inside its area.
    int scissorBox[4] = {};
    const bool scissor = d.partialBox(box, scissorBox);
    update(sh.scissor, scissor, valid, [&] { enable(GL_SCISSOR_TEST, scissor); });
    if (scissor && (!valid || std::memcmp(scissorBox, sh.scissorBox, sizeof scissorBox) != 0)) {
        std::memcpy(sh.scissorBox, scissorBox, sizeof scissorBox);
        GLC(glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]));
    }
    if (!valid || sh.depthRange[0] != vp.minZ || sh.depthRange[1] != vp.maxZ) {
        sh.depthRange[0] = vp.minZ, sh.depthRange[1] = vp.maxZ;
        GLC(glDepthRange(vp.minZ, vp.maxZ));
    }
    const bool depthTest = rs(RenderState::ZEnable) != 0;
    update(sh.depthTest, depthTest, valid, [&] { enable(GL_DEPTH_TEST, depthTest); });
    if (depthTest) {
        const GLenum func = compareFunc(rs(RenderState::ZFunc));
        update(sh.depthFunc, func, valid, [&] { GLC(glDepthFunc(func)); });
    }
    const bool depthWrite = rs(RenderState::ZWriteEnable) != 0;
    update(sh.depthWrite, depthWrite, valid, [&] { GLC(glDepthMask(depthWrite ? GL_TRUE : GL_FALSE)); });
    const bool blend = rs(RenderState::AlphaBlendEnable) != 0
                       && !(opaqueDraw && keepsOpaqueSource(rs(RenderState::SrcBlend), rs(RenderState::DestBlend)));
    update(sh.blend, blend, valid, [&] { enable(GL_BLEND, blend); });
    if (blend) {
        const GLenum src = blendFactor(rs(RenderState::SrcBlend)), dst = blendFactor(rs(RenderState::DestBlend));
        // A frame composed with its alpha keeps each pixel's coverage in
        // alpha: it accumulates as one layer over another, so source-alpha
        // draws over a clear of 0x00000000 leave premultiplied colours.
        const unsigned int factors[4] = {src, dst, d.composeWithAlpha ? GLenum(GL_ONE) : src,
                                         d.composeWithAlpha ? GLenum(GL_ONE_MINUS_SRC_ALPHA) : dst};
        if (!valid || std::memcmp(factors, sh.blendFactors, sizeof factors) != 0) {
            std::memcpy(sh.blendFactors, factors, sizeof factors);
            GLC(glBlendFuncSeparate(factors[0], factors[1], factors[2], factors[3]));
        }
    }
    // Front faces are clockwise on screen; the cull mode names the winding culled.
    const uint32_t cullMode = rs(RenderState::CullMode);
    const bool cull = !(cullMode == kCullNone || pretransformed);
    update(sh.cull, cull, valid, [&] {
        enable(GL_CULL_FACE, cull);
        GLC(glCullFace(GL_BACK));
    });
    if (cull) {
        const GLenum front = cullMode == kCullCcw ? GL_CW : GL_CCW;
        update(sh.frontFace, front, valid, [&] { GLC(glFrontFace(front)); });
    }
    const GLenum fill = rs(RenderState::FillMode) == kFillWireframe ? GL_LINE : GL_FILL;
    update(sh.polygonMode, fill, valid, [&] { GLC(glPolygonMode(GL_FRONT_AND_BACK, fill)); });

    if (!pretransformed && (std::memcmp(&d.viewProjOf[0], &s.view, sizeof s.view) != 0
                            || std::memcmp(&d.viewProjOf[1], &s.projection, sizeof s.projection) != 0)) {
        // Row vectors: clip = p * world * view * proj. Uploading the row-major
        // matrices unchanged gives GLSL their transposes, so M * v is right.
        float r[4][4] = {};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r[i][j] += s.view.m[i][k] * s.projection.m[k][j];
        std::memcpy(d.viewProj.m, r, sizeof r);
        d.viewProjOf[0] = s.view, d.viewProjOf[1] = s.projection;
    }
    if (!valid)
        sh.program = 0;
    sh.valid = true;
    if (!d.programs.prepare(s, pretransformed, vertexColor, d.viewProj, sh.program))
        return false;

    auto* tex = dynamic_cast<GlTexture*>(s.textures[0].get());
    const GLuint name = tex ? tex->name : 0;
    update(sh.texture, name, valid, [&] { GLC(glBindTexture(GL_TEXTURE_2D, name)); });
    if (tex) {
        auto smp = [&](SamplerState t) { return s.samplerStates[0][static_cast<size_t>(t)]; };
        // A draw that lays each texel on one pixel's centre samples the
        // same colours either way: the nearest texel costs the software
        // rasteriser a fraction of the linear blend of four.
        auto filter = [texelPerPixel](uint32_t f) {
            return GLint(texelPerPixel || f == kFilterPoint || f == kFilterNone ? GL_NEAREST : GL_LINEAR);
        };
        auto wrap = [](uint32_t a) {
            return GLint(a == kAddressClamp ? GL_CLAMP_TO_EDGE : a == kAddressMirror ? GL_MIRRORED_REPEAT : GL_REPEAT);
        };
        // Sampling parameters belong to the texture: set when they change.
        const GLint params[4] = {filter(smp(SamplerState::MagFilter)), filter(smp(SamplerState::MinFilter)),
                                 wrap(smp(SamplerState::AddressU)), wrap(smp(SamplerState::AddressV))};
        if (std::memcmp(params, tex->sampling, sizeof params) != 0) {
            std::memcpy(tex->sampling, params, sizeof params);
            GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, params[0]));
            GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, params[1]));
            GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, params[2]));
            GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, params[3]));
        }
    }
    return true;
}

void bindVertexArray(GlStateShadow& sh, GLuint vao)
{
    update(sh.vertexArray, vao, true, [&] { GLC(glBindVertexArray(vao)); });
}

}

// Anything drawn or uploaded outside the draws may have changed the context.
void forgetGlStates() { g_shadowOwner = nullptr; }

GfxResult GlDevice::drawSubset(const GfxMesh& mesh, uint32_t attributeId)
{
    Impl& d = *m_impl;
    d.makeCurrent();
    auto* data = dynamic_cast<GlMeshData*>(mesh.backendData());
    if (!data || data->revision != mesh.revision()) {
        forgetGlStates();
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
        GLC(glBindVertexArray(0));
        fresh->revision = mesh.revision();
        data = fresh.get();
        mesh.setBackendData(std::move(fresh));
    }
    bool any = false;
    for (const MeshSubset& s : mesh.subsets())
        any = any || (s.attributeId == attributeId && s.indexCount != 0);
    if (!any)
        return kOk;
    if (!applyStates(d, m_state, false, false))
        return kDriverInternalError;
    bindVertexArray(d.shadow, data->vao);
    // Meshes carry no colours: the vertex colour reads as white.
    if (!d.shadow.whiteVertexColor) {
        GLC(glVertexAttrib4f(2, 1, 1, 1, 1));
        d.shadow.whiteVertexColor = true;
    }
    for (const MeshSubset& s : mesh.subsets()) {
        if (s.attributeId != attributeId || s.indexCount == 0)
            continue;
        GLC(glDrawElements(GL_TRIANGLES, s.indexCount, GL_UNSIGNED_INT, (void*)(uintptr_t(s.indexStart) * 4)));
        // The software rasteriser fills nothing until a flush, and setting up
        // a large scene's triangles takes this thread as long as filling
        // them takes its workers: a flush every few thousand triangles lets
        // them fill the first parts while the rest are set up.
        d.unflushedTriangles += s.indexCount / 3;
        if (g_pool.flushInParts && d.unflushedTriangles >= kTrianglesPerFlush) {
            GLC(glFlush());
            d.unflushedTriangles = 0;
        }
    }
    return kOk;
}

namespace {

// Whether a pretransformed triangle lays its texture (width x height texels)
// one texel a pixel, unturned and unscaled, with texel centres on pixel
// centres: its texel coordinates less its pixel coordinates are one whole
// offset at every corner.
bool texelPerPixel(const GfxVertex* t, float width, float height)
{
    const float du = t[0].uv.x * width - t[0].position.x, dv = t[0].uv.y * height - t[0].position.y;
    if (std::fabs(du - std::round(du)) > 1e-3f || std::fabs(dv - std::round(dv)) > 1e-3f)
        return false;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(t[i].uv.x * width - t[i].position.x - du) > 1e-3f
            || std::fabs(t[i].uv.y * height - t[i].position.y - dv) > 1e-3f)
            return false;
    return true;
}

// Whether a triangle's bounding box misses the area (one pixel of margin for
// the rasteriser's rounding).
bool outsideArea(const Rect& area, const GfxVertex* t)
{
    const float minX = std::min({t[0].position.x, t[1].position.x, t[2].position.x});
    const float maxX = std::max({t[0].position.x, t[1].position.x, t[2].position.x});
    const float minY = std::min({t[0].position.y, t[1].position.y, t[2].position.y});
    const float maxY = std::max({t[0].position.y, t[1].position.y, t[2].position.y});
    return maxX < float(area.left) - 1 || minX > float(area.right) + 1 || maxY < float(area.top) - 1
           || minY > float(area.bottom) + 1;
}

// The whole-pixel rectangle a list of two triangles covers with its whole
// texture, unturned (texel coordinates 0 to 1 from its left top corner to
// its right bottom one); false for anything else.
bool wholeTextureQuad(const GfxVertex* v, uint32_t count, int& width, int& height)
{
    if (count != 6)
        return false;
    float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
    for (uint32_t i = 1; i < count; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    auto whole = [](float f) { return f == std::round(f); };
    if (!whole(x0) || !whole(y0) || !whole(x1) || !whole(y1) || x1 <= x0 || y1 <= y0)
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        const float u = (v[i].position.x - x0) / (x1 - x0), t = (v[i].position.y - y0) / (y1 - y0);
        if ((u != 0 && u != 1) || (t != 0 && t != 1) || v[i].uv.x != u || v[i].uv.y != t)
            return false;
    }
    width = int(x1 - x0), height = int(y1 - y0);
    return true;
}

// tex stretched to width x height as linear sampling with clamped edges
// draws it, made once for that size.
const TexturePtr& stretchedCopy(GlTexture& tex, int width, int height)
{
    if (tex.stretched && tex.stretched->width() == uint32_t(width) && tex.stretched->height() == uint32_t(height))
        return tex.stretched;
    forgetGlStates();
    auto copy = std::make_shared<GlTexture>(uint32_t(width), uint32_t(height));
    copy->opaque = tex.opaque;
    GLC(glBindTexture(GL_TEXTURE_2D, copy->name));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr));
    GLuint fbo[2] = {};
    GLC(glGenFramebuffers(2, fbo));
    GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo[0]));
    GLC(glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.name, 0));
    GLC(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo[1]));
    GLC(glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy->name, 0));
    GLC(glDisable(GL_SCISSOR_TEST));
    GLC(glBlitFramebuffer(0, 0, GLint(tex.width()), GLint(tex.height()), 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR));
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    GLC(glDeleteFramebuffers(2, fbo));
    tex.stretched = std::move(copy);
    return tex.stretched;
}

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
    // A frame drawn only in its area leaves out the triangles of a
    // pretransformed list that lie wholly outside it: the scissor would drop
    // their pixels, but the software rasteriser would still shade their
    // vertices and set them up, for every sprite of a table.
    d.target(); // opens the frame: whether it is partial is known from here
    const Rect* area = pretransformed && type == PrimitiveType::TriangleList && d.partial && !d.redrawing
                           ? &d.area
                           : nullptr;
    const GfxTexture* texture = m_state.textures[0].get();
    bool oneToOne = pretransformed && type == PrimitiveType::TriangleList && texture && vertexCount % 3 == 0;
    std::vector<UpVertex> up;
    up.reserve(vertexCount);
    uint32_t alpha = 0xFF000000u;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (area && i % 3 == 0 && i + 2 < vertexCount && outsideArea(*area, vertices + i)) {
            i += 2;
            continue;
        }
        if (oneToOne && i % 3 == 0)
            oneToOne = texelPerPixel(vertices + i, float(texture->width()), float(texture->height()));
        const GfxVertex& v = vertices[i];
        alpha &= v.color;
        up.push_back({{v.position.x, v.position.y, v.position.z},
                      {0, 0, -1},
                      {uint8_t(v.color >> 16), uint8_t(v.color >> 8), uint8_t(v.color), uint8_t(v.color >> 24)},
                      {v.uv.x, v.uv.y}});
    }
    if (up.empty())
        return kOk;
    vertexCount = static_cast<uint32_t>(up.size());
    const bool opaque = pretransformed && alphaIsOne(m_state, alpha == 0xFF000000u);
    // A whole texture stretched linearly over whole pixels (a dialog's
    // background over a window of another size) is stretched once and then
    // laid one texel a pixel: the same colours, without blending four texels
    // for every pixel of every frame.
    int width = 0, height = 0;
    auto* glTexture = dynamic_cast<GlTexture*>(m_state.textures[0].get());
    auto sampler = [&](SamplerState t) { return m_state.samplerStates[0][static_cast<size_t>(t)]; };
    TexturePtr drawn;
    if (glTexture && pretransformed && type == PrimitiveType::TriangleList && !oneToOne
        && sampler(SamplerState::MagFilter) == kFilterLinear && sampler(SamplerState::MinFilter) == kFilterLinear
        && sampler(SamplerState::MipFilter) == kFilterNone && sampler(SamplerState::AddressU) == kAddressClamp
        && sampler(SamplerState::AddressV) == kAddressClamp && wholeTextureQuad(vertices, vertexCount, width, height)
        && up.size() == vertexCount) {
        drawn = m_state.textures[0];
        m_state.textures[0] = stretchedCopy(*glTexture, width, height);
        oneToOne = true;
    }
    const bool applied = applyStates(d, m_state, pretransformed, true, opaque, oneToOne);
    if (drawn)
        m_state.textures[0] = std::move(drawn);
    if (!applied)
        return kDriverInternalError;
    bindVertexArray(d.shadow, d.upVao);
    GLC(glBindBuffer(GL_ARRAY_BUFFER, d.upVbo));
    // Appended to one stream buffer, written without waiting for the draws
    // queued from it: storage rewritten in place (glBufferData of the same
    // size) makes a software rasteriser finish every queued draw first.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(up.size() * sizeof(UpVertex));
    if (d.upOffset + bytes > d.upCapacity) {
        // A new buffer, not new storage for the old name: queued draws may
        // still read the old one.
        if (d.upCapacity > 0) {
            GLC(glDeleteBuffers(1, &d.upVbo));
            GLC(glGenBuffers(1, &d.upVbo));
            GLC(glBindBuffer(GL_ARRAY_BUFFER, d.upVbo));
            d.upLaidOut = false;
        }
        d.upCapacity = std::max<GLsizeiptr>(d.upCapacity, std::max<GLsizeiptr>(kUpStreamBytes, bytes));
        GLC(glBufferData(GL_ARRAY_BUFFER, d.upCapacity, nullptr, GL_STREAM_DRAW));
        d.upOffset = 0;
    }
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, d.upOffset, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped)
        return kDriverInternalError;
    std::memcpy(mapped, up.data(), static_cast<size_t>(bytes));
    GLC(glUnmapBuffer(GL_ARRAY_BUFFER));
    const GLint first = static_cast<GLint>(d.upOffset / GLsizeiptr(sizeof(UpVertex)));
    d.upOffset += bytes;
    if (!d.upLaidOut) {
        GLC(glEnableVertexAttribArray(0));
        GLC(glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, pos)));
        GLC(glEnableVertexAttribArray(1));
        GLC(glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, normal)));
        GLC(glEnableVertexAttribArray(2));
        GLC(glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UpVertex), (void*)offsetof(UpVertex, color)));
        GLC(glEnableVertexAttribArray(3));
        GLC(glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(UpVertex), (void*)offsetof(UpVertex, uv)));
        d.upLaidOut = true;
    }
    GLC(glDrawArrays(primitiveMode(type), first, static_cast<GLsizei>(vertexCount)));
    return kOk;
}

void rasteriseOnOneThread()
{
    if (g_pool.fromEnvironment)
        return;
    ::setenv("LP_NUM_THREADS", "0", 1);
    g_pool.flushInParts = false;
}

}
