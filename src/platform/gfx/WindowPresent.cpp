#include "platform/gfx/WindowPresent.h"

#include "platform/gfx/GlDeviceImpl.h"
#include "platform/gfx/GlxSubBuffer.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <memory>

// Composition of a native window's device frames, the overlay painter, the
// kept copies of composed frames for tests, and the swap.

namespace platform::gfx {

std::map<SDL_Window*, std::vector<GlDevice::Impl*>>& glComposition()
{
    static std::map<SDL_Window*, std::vector<GlDevice::Impl*>> devices;
    return devices;
}

namespace {
// Lays a frame drawn with its alpha (premultiplied) over the window: a quad
// over the viewport made from the vertex index alone, no buffers.
const char* kComposeVertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kComposeFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uFrame;
out vec4 fragColor;
void main() { fragColor = texture(uFrame, vUv); }
)";
}

bool GlDevice::Impl::prepareCompose()
{
    if (!composeTried) {
        composeTried = true;
        composeProgram = linkProgram(kComposeVertexShader, kComposeFragmentShader);
        if (composeProgram)
            GLC(glGenVertexArrays(1, &composeVao));
        else
            std::fprintf(stderr, "[Error] GlDevice: no program to compose with alpha; frames are copied\n");
    }
    return composeProgram != 0;
}

namespace {
OverlayPainter& overlayPainter()
{
    static OverlayPainter painter;
    return painter;
}

struct ComposedFrame {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
};
bool g_keepComposed = false;
std::map<SDL_Window*, ComposedFrame>& composedFrames()
{
    static std::map<SDL_Window*, ComposedFrame> frames;
    return frames;
}

struct Layer {
    GlDevice::Impl* device;
    window::WindowRect rect; // in the top-level window's client coordinates
};

// Each native window's drawable size at its last present, whether its
// back buffer kept that frame, and the layers it was composed of.
struct KeptFrame {
    int width = 0, height = 0;
    bool kept = false;
    std::vector<Layer> layers;
    window::WindowRect shown; // what the last present composed and showed
};
std::map<SDL_Window*, KeptFrame>& keptFrames()
{
    static std::map<SDL_Window*, KeptFrame> frames;
    return frames;
}

// A window's native window replaced (destroyed from outside): what is kept
// by the old one goes to the new one, which has shown nothing yet.
void followNativeWindow(void* old, void* now)
{
    auto* from = static_cast<SDL_Window*>(old);
    auto* to = static_cast<SDL_Window*>(now);
    if (auto it = glComposition().find(from); it != glComposition().end()) {
        std::vector<GlDevice::Impl*> devices = std::move(it->second);
        glComposition().erase(it);
        for (GlDevice::Impl* d : devices)
            d->sdl = to;
        glComposition()[to] = std::move(devices);
    }
    keptFrames().erase(from);
    keptFrames().erase(to);
    composedFrames().erase(from);
}

[[maybe_unused]] const bool g_followsNativeWindows = (window::WindowSystem::onNativeReplaced(&followNativeWindow), true);

window::WindowRect intersect(const window::WindowRect& a, const window::WindowRect& b)
{
    window::WindowRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                         std::min(a.bottom, b.bottom)};
    if (r.width() <= 0 || r.height() <= 0)
        return {};
    return r;
}

bool operator==(const window::WindowRect& a, const window::WindowRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool sameLayers(const std::vector<Layer>& a, const std::vector<Layer>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].device != b[i].device || !(a[i].rect == b[i].rect))
            return false;
    return true;
}

window::WindowRect offset(const window::WindowRect& r, int dx, int dy)
{
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The visible devices under w, bottom first: a window's own devices (in the
// order they were made), then its children's, the last child on top.
void collectLayers(const window::Window& w, const std::vector<GlDevice::Impl*>& devices, std::vector<Layer>& out)
{
    if (!w.isVisible())
        return;
    for (GlDevice::Impl* d : devices)
        if (d->windowId == w.id())
            out.push_back({d, w.rectInTopLevel()});
    for (const window::Window* child : w.children())
        collectLayers(*child, devices, out);
}

// True when the layer's frame is copied (not blended) onto every pixel of the window.
bool coversWindow(const Layer& layer, int winW, int winH)
{
    const GlDevice::Impl& d = *layer.device;
    const window::WindowRect& r = layer.rect;
    return !d.composeWithAlpha && r.left <= 0 && r.top <= 0 && r.right >= winW && r.bottom >= winH &&
           r.width() > 0 && r.height() > 0;
}

// The GL states that drawing a frame with alpha changes; put back afterwards
// for the overlay painter and the devices' next frames.
class ComposeStates {
public:
    ComposeStates()
    {
        GLC(glGetIntegerv(GL_CURRENT_PROGRAM, &m_program));
        GLC(glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vao));
        GLC(glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture));
        GLC(glActiveTexture(GL_TEXTURE0));
        GLC(glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture0));
        GLC(glGetIntegerv(GL_VIEWPORT, m_viewport));
        GLC(glGetIntegerv(GL_BLEND_SRC_RGB, &m_srcRgb));
        GLC(glGetIntegerv(GL_BLEND_DST_RGB, &m_dstRgb));
        GLC(glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_srcAlpha));
        GLC(glGetIntegerv(GL_BLEND_DST_ALPHA, &m_dstAlpha));
        GLC(glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_equationRgb));
        GLC(glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_equationAlpha));
        GLC(glGetIntegerv(GL_POLYGON_MODE, m_polygonMode));
        GLC(glGetBooleanv(GL_COLOR_WRITEMASK, m_colorMask));
        m_blend = glIsEnabled(GL_BLEND);
        m_depthTest = glIsEnabled(GL_DEPTH_TEST);
        m_cullFace = glIsEnabled(GL_CULL_FACE);
        m_scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        m_stencilTest = glIsEnabled(GL_STENCIL_TEST);

        // Premultiplied colour over the window; the window itself stays opaque.
        GLC(glEnable(GL_BLEND));
        GLC(glBlendEquation(GL_FUNC_ADD));
        GLC(glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE));
        GLC(glDisable(GL_DEPTH_TEST));
        GLC(glDisable(GL_CULL_FACE));
        GLC(glDisable(GL_STENCIL_TEST)); // the scissor stays: it bounds a partial present
        GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
        GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    }
    ~ComposeStates()
    {
        auto enable = [](GLenum cap, GLboolean on) {
            if (on) {
                GLC(glEnable(cap));
            } else {
                GLC(glDisable(cap));
            }
        };
        enable(GL_BLEND, m_blend);
        enable(GL_DEPTH_TEST, m_depthTest);
        enable(GL_CULL_FACE, m_cullFace);
        enable(GL_SCISSOR_TEST, m_scissorTest);
        enable(GL_STENCIL_TEST, m_stencilTest);
        GLC(glBlendEquationSeparate(static_cast<GLenum>(m_equationRgb), static_cast<GLenum>(m_equationAlpha)));
        GLC(glBlendFuncSeparate(static_cast<GLenum>(m_srcRgb), static_cast<GLenum>(m_dstRgb),
                                static_cast<GLenum>(m_srcAlpha), static_cast<GLenum>(m_dstAlpha)));
        GLC(glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(m_polygonMode[0])));
        GLC(glColorMask(m_colorMask[0], m_colorMask[1], m_colorMask[2], m_colorMask[3]));
        GLC(glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]));
        GLC(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture0)));
        GLC(glActiveTexture(static_cast<GLenum>(m_activeTexture)));
        GLC(glBindVertexArray(static_cast<GLuint>(m_vao)));
        GLC(glUseProgram(static_cast<GLuint>(m_program)));
    }
    ComposeStates(const ComposeStates&) = delete;
    ComposeStates& operator=(const ComposeStates&) = delete;

private:
    GLint m_program = 0, m_vao = 0, m_activeTexture = GL_TEXTURE0, m_texture0 = 0;
    GLint m_viewport[4] = {};
    GLint m_srcRgb = GL_ONE, m_dstRgb = GL_ZERO, m_srcAlpha = GL_ONE, m_dstAlpha = GL_ZERO;
    GLint m_equationRgb = GL_FUNC_ADD, m_equationAlpha = GL_FUNC_ADD;
    GLint m_polygonMode[2] = {GL_FILL, GL_FILL};
    GLboolean m_colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean m_blend = GL_FALSE, m_depthTest = GL_FALSE, m_cullFace = GL_FALSE, m_scissorTest = GL_FALSE,
              m_stencilTest = GL_FALSE;
};

}

namespace {

// Copies the rectangle (0, 0, w, h) between two framebuffers of one context.
void copyFrame(GLuint from, GLuint to, uint32_t w, uint32_t h)
{
    GLC(glDisable(GL_SCISSOR_TEST));
    GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, from));
    GLC(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to));
    GLC(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
}

// The overlay, the test copy and the swap, or the copy of area to the
// window where it can be shown without one (the back buffer then keeps it).
void finishAndSwap(window::Window& top, SDL_Window* sdl, int winW, int winH, const window::WindowRect& area)
{
    GLC(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (overlayPainter())
        overlayPainter()(top, winW, winH, area);
    if (g_keepComposed && winW > 0 && winH > 0) {
        ComposedFrame& frame = composedFrames()[sdl];
        frame.width = static_cast<uint32_t>(winW), frame.height = static_cast<uint32_t>(winH);
        std::vector<uint8_t> rgba(size_t(winW) * winH * 4);
        GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, 0));
        GLC(glReadBuffer(GL_BACK));
        GLC(glPixelStorei(GL_PACK_ALIGNMENT, 1));
        GLC(glReadPixels(0, 0, winW, winH, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data()));
        frame.argb.resize(size_t(winW) * winH);
        for (int y = 0; y < winH; ++y)
            for (int x = 0; x < winW; ++x) {
                const uint8_t* p = &rgba[(size_t(winH - 1 - y) * winW + x) * 4];
                frame.argb[size_t(y) * winW + x] = 0xFF000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
    }
    // The first present at a new size swaps: the display learns the size
    // from it, and a copy of a part sized for another would be refused.
    KeptFrame& frame = keptFrames()[sdl];
    const bool sameSize = frame.width == winW && frame.height == winH;
    if (sameSize && copySubBuffer(sdl, area.left, winH - area.bottom, area.width(), area.height())) {
        frame.kept = true;
    } else {
        SDL_GL_SwapWindow(sdl);
        frame = {winW, winH, false, {}, {}};
    }
    frame.shown = area;
}

}

bool windowKeepsFrame(SDL_Window* sdl)
{
    auto found = keptFrames().find(sdl);
    if (found == keptFrames().end())
        return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    return found->second.kept && w == found->second.width && h == found->second.height;
}

void forgetWindowFrame(SDL_Window* sdl) { keptFrames().erase(sdl); }

void loseWindowFrame(SDL_Window* sdl)
{
    auto found = keptFrames().find(sdl);
    if (found != keptFrames().end())
        found->second.kept = false;
}

namespace {

// The frame of direct, drawn straight into the window's back buffer (the
// bottom layer, at 0, 0), copied into its own buffer where the layers above
// will cover it; a partial frame copies its area of the rectangles kept
// before, or forgets them when the layers moved.
void keepUnderLayers(GlDevice::Impl& direct, const std::vector<Layer>& layers, const window::WindowRect& whole,
                     const window::WindowRect& area, int winH)
{
    std::vector<window::WindowRect> under;
    for (const Layer& layer : layers)
        if (layer.device != &direct)
            if (const window::WindowRect r = intersect(layer.rect, whole); r.width() > 0)
                under.push_back(r);
    const bool partial = !(area == whole);
    if (partial && !std::equal(under.begin(), under.end(), direct.keptUnder.begin(), direct.keptUnder.end(),
                               [](const auto& a, const auto& b) { return a == b; })) {
        direct.keptUnder.clear();
        return;
    }
    if (under.empty()) {
        direct.keptUnder.clear();
        return;
    }
    GLC(glDisable(GL_SCISSOR_TEST));
    GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, 0));
    GLC(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, direct.fbo));
    for (const window::WindowRect& u : under) {
        const window::WindowRect r = partial ? intersect(u, area) : u;
        if (r.width() > 0)
            GLC(glBlitFramebuffer(r.left, winH - r.bottom, r.right, winH - r.top, r.left, winH - r.bottom, r.right,
                                  winH - r.top, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    }
    direct.keptUnder = std::move(under);
    forgetGlStates();
}

}

bool canDrawDirect(const GlDevice::Impl& d)
{
    if (!d.redraw || d.composeWithAlpha || !d.window)
        return false;
    auto found = glComposition().find(d.sdl);
    if (found == glComposition().end())
        return false;
    std::vector<Layer> layers;
    collectLayers(*d.window->topLevel(), found->second, layers);
    int winW = 0, winH = 0;
    SDL_GL_GetDrawableSize(d.sdl, &winW, &winH);
    if (layers.empty() || layers[0].device != &d)
        return false;
    const window::WindowRect& r = layers[0].rect;
    return r.left == 0 && r.top == 0 && r.width() == winW && r.height() == winH && d.width == uint32_t(winW) &&
           d.height == uint32_t(winH);
}

Rect shownPart(const GlDevice::Impl& direct, const Rect& area)
{
    auto found = glComposition().find(direct.sdl);
    if (found == glComposition().end() || !direct.window)
        return area;
    std::vector<Layer> layers;
    collectLayers(*direct.window->topLevel(), found->second, layers);
    // Only layers the window shows already.
    if (!sameLayers(layers, keptFrames()[direct.sdl].layers))
        return area;
    Rect shown = area;
    // Trimmed until no layer takes off a strip more: a strip one layer
    // leaves may finish another's.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const Layer& layer : layers) {
            if (layer.device == &direct || layer.device->composeWithAlpha)
                continue;
            const window::WindowRect& r = layer.rect;
            if (r.left >= shown.right || r.right <= shown.left || r.top >= shown.bottom || r.bottom <= shown.top)
                continue;
            Rect next = shown;
            if (r.top <= shown.top && r.bottom >= shown.bottom) { // across the whole height
                if (r.left <= shown.left)
                    next.left = r.right;
                else if (r.right >= shown.right)
                    next.right = r.left;
            }
            if (r.left <= shown.left && r.right >= shown.right) { // across the whole width
                if (r.top <= shown.top)
                    next.top = r.bottom;
                else if (r.bottom >= shown.bottom)
                    next.bottom = r.top;
            }
            if (next.width() <= 0 || next.height() <= 0)
                return area; // all covered: drawn as asked
            trimmed = trimmed || !(next == shown);
            shown = next;
        }
    }
    return shown;
}

void GlDevice::Impl::keepOwnFrame(const window::WindowRect* needed)
{
    if (stale && !(frameOpen && drawnDirect) && needed) {
        for (const window::WindowRect& r : keptUnder)
            if (intersect(*needed, r) == *needed)
                return; // the part read lies in the copy of what is under the layers
    }
    if (frameOpen && drawnDirect) {
        // Mid-frame: what is drawn so far is whole in the window's back
        // buffer; the rest of the frame goes to the own buffer.
        copyFrame(0, fbo, width, height);
        drawnDirect = false;
        stale = false;
    } else if (stale && redraw && !redrawing && !inScene) {
        redrawing = true;
        redraw();
        redrawing = false;
        stale = false;
    }
    // The copy or the redraw moved GL states behind the draws' shadow.
    forgetGlStates();
}

void composeAndSwap(window::Window& top, SDL_Window* sdl, GlDevice::Impl* presenter, const window::WindowRect* wanted)
{
    // Shown, uncovered or restored: the screen holds nothing of the last frame.
    if (top.takeWholePresent())
        loseWindowFrame(sdl);
    int winW = 0, winH = 0;
    SDL_GL_GetDrawableSize(sdl, &winW, &winH);
    std::vector<Layer> layers;
    auto found = glComposition().find(sdl);
    if (found != glComposition().end())
        collectLayers(top, found->second, layers);
    GlDevice::Impl* direct = nullptr;
    if (presenter && presenter->frameOpen && presenter->drawnDirect && canDrawDirect(*presenter))
        direct = presenter;
    // A presenter that drew only its area has only that composed again: drawn
    // straight, the rest of the window still holds the last frame (checked
    // when its frame began); into its own buffer, where the window kept it.
    const window::WindowRect whole{0, 0, winW, winH};
    window::WindowRect area = whole;
    if (presenter && presenter->partial && (presenter == direct || windowKeepsFrame(sdl))) {
        const window::WindowRect at = presenter->window->rectInTopLevel();
        const Rect& a = presenter->area;
        area = intersect(whole, {at.left + a.left, at.top + a.top, at.left + a.right, at.top + a.bottom});
    } else if (presenter && !direct && layers.size() > 1 && layers.front().device != presenter
               && windowKeepsFrame(sdl) && sameLayers(layers, keptFrames()[sdl].layers)) {
        // A layer above the bottom presents alone, over the same layers as
        // the window holds: only what lies under its rectangle changed.
        for (const Layer& layer : layers)
            if (layer.device == presenter)
                area = intersect(whole, layer.rect);
    } else if (wanted && !presenter && windowKeepsFrame(sdl) && sameLayers(layers, keptFrames()[sdl].layers)) {
        // Only a part of the window changed (a control), over the same
        // layers as the window holds: that part is composed again.
        area = intersect(whole, *wanted);
        if (area.width() <= 0) {
            keptFrames()[sdl].shown = {}; // nothing of the window changed
            return;
        }
    }
    const bool partial = area.width() != winW || area.height() != winH;
    // Every other frame is made whole in its own buffer before the window is
    // touched: one drawn straight in this frame still lies in the back buffer.
    if (found != glComposition().end())
        for (GlDevice::Impl* d : found->second)
            if (d != direct && d->frameOpen && d->drawnDirect)
                d->keepOwnFrame();
    for (const Layer& layer : layers) {
        const window::WindowRect needed = intersect(layer.rect, area);
        if (layer.device != direct && needed.width() > 0) {
            const window::WindowRect local = offset(needed, -layer.rect.left, -layer.rect.top);
            layer.device->keepOwnFrame(&local);
        }
    }
    if (direct)
        keepUnderLayers(*direct, layers, whole, area, winH);
    GLC(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    GLC(glViewport(0, 0, winW, winH));
    if (partial) {
        GLC(glEnable(GL_SCISSOR_TEST));
        GLC(glScissor(area.left, winH - area.bottom, area.width(), area.height()));
    } else {
        GLC(glDisable(GL_SCISSOR_TEST));
    }
    // A bottom frame over the whole window leaves nothing of the background to show.
    if (!direct && (layers.empty() || !coversWindow(layers.front(), winW, winH))) {
        GLC(glClearColor(((kWindowBackground >> 16) & 0xFF) / 255.0f, ((kWindowBackground >> 8) & 0xFF) / 255.0f,
                         (kWindowBackground & 0xFF) / 255.0f, 1.0f));
        GLC(glClear(GL_COLOR_BUFFER_BIT));
    }
    std::unique_ptr<ComposeStates> states; // made at the first frame with alpha
    for (const Layer& layer : layers) {
        GlDevice::Impl& d = *layer.device;
        if (&d == direct || intersect(layer.rect, area).width() <= 0)
            continue;
        const window::WindowRect& r = layer.rect;
        if (d.composeWithAlpha && d.prepareCompose()) {
            if (!states)
                states = std::make_unique<ComposeStates>();
            GLC(glUseProgram(d.composeProgram));
            GLC(glBindVertexArray(d.composeVao));
            GLC(glBindTexture(GL_TEXTURE_2D, d.colorTex));
            GLC(glViewport(r.left, winH - r.bottom, r.width(), r.height()));
            GLC(glDrawArrays(GL_TRIANGLE_STRIP, 0, 4));
        } else {
            GLC(glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo));
            GLC(glBlitFramebuffer(0, 0, d.width, d.height, r.left, winH - r.bottom, r.right, winH - r.top,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST));
        }
    }
    states.reset();
    GLC(glDisable(GL_SCISSOR_TEST));
    // The GL library learns a window's new size only from a swap: frames
    // shown since the last one by copying their parts leave this frame drawn
    // in a back buffer of the size before (the window would show it pushed
    // down, with a black strip where it grew). The swap at the new size
    // brings the buffer to it; the frame is composed once more into that.
    const KeptFrame& before = keptFrames()[sdl];
    const bool resized = before.width > 0 && (before.width != winW || before.height != winH);
    finishAndSwap(top, sdl, winW, winH, area);
    keptFrames()[sdl].layers = std::move(layers);
    if (direct)
        direct->stale = true;
    if (resized)
        composeAndSwap(top, sdl, nullptr, nullptr);
}

void setOverlayPainter(OverlayPainter painter) { overlayPainter() = std::move(painter); }

void keepComposedFrames(bool on)
{
    g_keepComposed = on;
    if (!on)
        composedFrames().clear();
}

bool composedFrame(window::Window& topLevel, std::vector<uint32_t>& argb, uint32_t& width, uint32_t& height)
{
    auto it = composedFrames().find(static_cast<SDL_Window*>(topLevel.nativeWindow()));
    if (it == composedFrames().end() || it->second.argb.empty())
        return false;
    argb = it->second.argb, width = it->second.width, height = it->second.height;
    return true;
}

namespace {

GfxResult presentTopLevel(window::Window& topLevel, const window::WindowRect* area)
{
    if (!topLevel.isAlive() || !topLevel.isTopLevel())
        return kInvalidArg;
    auto* sdl = static_cast<SDL_Window*>(topLevel.nativeWindow());
    auto context = static_cast<SDL_GLContext>(topLevel.glContext());
    if (!sdl || !context)
        return kNotAvailable;
    SDL_GL_MakeCurrent(sdl, context);
    composeAndSwap(topLevel, sdl, nullptr, area);
    return kOk;
}

}

GfxResult presentWindow(window::Window& topLevel) { return presentTopLevel(topLevel, nullptr); }

GfxResult presentWindowArea(window::Window& topLevel, const window::WindowRect& area)
{
    return presentTopLevel(topLevel, &area);
}

window::WindowRect lastPresentedArea(window::Window& topLevel)
{
    auto found = keptFrames().find(static_cast<SDL_Window*>(topLevel.nativeWindow()));
    return found == keptFrames().end() ? window::WindowRect{} : found->second.shown;
}

}
