#pragma once
// Inside the OpenGL device, shared by GlDevice.cpp and WindowPresent.cpp
// (composition): GL call checking, the device's GL objects and the devices
// of each native window. Not for use outside platform/gfx.

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/GlFixedFunction.h"
#include "platform/gfx/GlProgram.h"
#include "platform/gfx/GlStateShadow.h"
#include "platform/window/Window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::gfx {

// Debug builds check every GL call and log a failure with the call's name.
#ifndef NDEBUG
inline void checkGl(const char* call, const char* file, int line)
{
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        std::fprintf(stderr, "[Error] GL call %s failed: 0x%04x (%s:%d)\n", call, e, file, line);
}
#define GLC(call)                            \
    do {                                     \
        call;                                \
        checkGl(#call, __FILE__, __LINE__);  \
    } while (0)
#else
#define GLC(call) call
#endif

struct GlDevice::Impl {
    window::Window* window = nullptr;
    window::WindowId windowId = 0;
    SDL_Window* sdl = nullptr;
    SDL_GLContext context = nullptr;
    GLuint fbo = 0, colorTex = 0, depthRb = 0;
    uint32_t width = 0, height = 0;
    GlFixedFunction programs;
    GlStateShadow shadow;
    // The view times projection of the last draw, and what it was made of.
    Matrix viewProj, viewProjOf[2];
    GLuint upVao = 0, upVbo = 0;
    // The stream buffer of drawPrimitiveUP: its size and the next free byte.
    GLsizeiptr upCapacity = 0, upOffset = 0;
    bool upLaidOut = false; // the attribute layout of upVao is set (it stays with the vertex array)
    bool inScene = false;
    // Triangles handed to GL since its last flush: a large frame is handed
    // to the rasteriser in parts (see drawSubset).
    uint32_t unflushedTriangles = 0;
    // Composed over what lies beneath by its alpha (PresentParameters).
    bool composeWithAlpha = false;
    // Made on the first composition with alpha; 0 when that failed.
    GLuint composeProgram = 0, composeVao = 0;
    bool composeTried = false;
    // A window whose bottom layer is this opaque device covering it is drawn
    // straight into the window's back buffer (decided when a frame starts),
    // and the layers above are composed over it. The window keeps nothing
    // over a swap, so the frame is then only made in the device's own buffer
    // when something needs it there (a composition without this device's
    // frame, a read-back): the view draws it again through the redraw hook.
    // The hook covers the frame drawn after it was set (armed until that
    // frame starts); a frame drawn without it goes into the own buffer.
    std::function<void()> redraw;
    bool armed = false;
    bool frameOpen = false;
    bool drawnDirect = false;
    bool stale = false;     // the own buffer misses the last frame presented
    bool redrawing = false; // inside the hook: drawing goes to the own buffer
    // The area set for the frame drawn next (setFrameArea), and whether the
    // open frame draws only it: into the own buffer, which holds the rest of
    // its last frame, or straight into a window whose back buffer still
    // holds the last frame composed (windowKeepsFrame).
    bool hasArea = false;
    Rect area;
    bool partial = false;
    // Drawn straight, its frame lies in the window under the layers above
    // it; the rectangles under them (window client coordinates) are copied
    // into the own buffer, so a layer that presents alone is composed over
    // them without drawing this frame again.
    std::vector<window::WindowRect> keptUnder;
    // The kept layer (IGfxDevice::keepLayer) and a framebuffer over it, of
    // the frame's size; made for the window (rows top down, the window's
    // pixel order) when its whole frame was drawn straight, else for the own
    // buffer (copyLayer).
    GLuint layerTex = 0, layerFbo = 0;
    bool layerKept = false;
    bool layerTopDown = false;
    void freeLayer();
    // Copies the open frame's pixels (its area when partial) between the
    // frame's target and the layer.
    bool copyLayer(bool intoLayer);

    void makeCurrent()
    {
        if (SDL_GL_GetCurrentContext() != context || SDL_GL_GetCurrentWindow() != sdl)
            SDL_GL_MakeCurrent(sdl, context);
    }
    bool makeFrame(uint32_t w, uint32_t h);
    void freeFrame();
    bool prepareCompose();
    // The framebuffer this frame draws into (0 when drawn direct).
    GLuint target();
    // The scissor box (GL coordinates) of the open partial frame within box,
    // the viewport's box; false when the frame draws whole.
    bool partialBox(const int box[4], int out[4]) const;
    // Makes the own buffer hold the frame: what was drawn into the window so
    // far this frame is copied, a frame presented straight is drawn again
    // (unless needed, the part a composition reads, lies in keptUnder).
    void keepOwnFrame(const window::WindowRect* needed = nullptr);
};

// The devices of each native window, in the order they were made;
// composition takes them in the window tree's z-order.
std::map<SDL_Window*, std::vector<GlDevice::Impl*>>& glComposition();

// The part of area (the device's own coordinates) that the device drawn
// straight into its window shows: strips at its edges under opaque layers
// above it are left out (they show those layers, which the window keeps).
// The whole area when nothing of it is covered, or all of it.
Rect shownPart(const GlDevice::Impl& direct, const Rect& area);

// Whether the native window's back buffer holds the last frame composed
// into it, whole: presents that show it without a swap keep it (GlxSubBuffer.h);
// a swap, a frame drawn straight into it, or a new size lose it.
bool windowKeepsFrame(SDL_Window* sdl);
void loseWindowFrame(SDL_Window* sdl);
// Forgets the window's size too: its next present swaps.
void forgetWindowFrame(SDL_Window* sdl);

// Makes the next draw of any device set every GL state again: call after
// touching the context's states outside the draws.
void forgetGlStates();
// True when d has a redraw hook and is the bottom layer of its window,
// opaque and of the window's drawable size.
bool canDrawDirect(const GlDevice::Impl& d);

// Composes every device frame of the native window in z-order, runs the
// overlay painter and swaps. presenter, when it drew its frame straight into
// the window, is left as it is and the rest composed over it. The window's
// context must be current.
// A presenter that drew only its area (a partial frame) has only that
// rectangle composed again and shown, where the window keeps the rest.
// Without a presenter, wanted (when given) is the part of the window that changed.
void composeAndSwap(window::Window& top, SDL_Window* sdl, GlDevice::Impl* presenter = nullptr,
                    const window::WindowRect* wanted = nullptr);

}
