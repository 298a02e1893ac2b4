/*
 * Draws the visible controls of a top-level window over its views, using Dear ImGui for layout and
 * its own GL code for output. A control's paint request goes through present to gfx, which calls
 * the installed paintOverlay; that collects text and fonts, rebuilds the atlas if needed, walks
 * the window tree through ImGuiCanvas and renders the draw lists. Each top-level window has its
 * own TopState with ImGui context, atlas and textures, kept by window id and dropped once the
 * window is gone. Text input placement and the clipboard go through SDL, and do nothing without
 * native windows.
 */
#include "platform/controls/ControlLayer.h"

#include "foundation/core/Utf8.h"
#include "platform/gfx/GlProgram.h"

#include "platform/controls/Control.h"
#include "platform/controls/ControlFonts.h"
#include "platform/gfx/WindowPresent.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

// Has to come before the GL headers: glext.h declares its functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

// [SECTION] text and fonts
// [SECTION] GL renderer of ImGui draw data
// [SECTION] the ImGui canvas
// [SECTION] per-window state and the overlay painter

namespace platform::controls {

using namespace window;

namespace {

// ---------------------------------------------------------------- text and fonts
std::u16string fromUtf8(const char* text)
{
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p++, extra = 0;
        // The lead byte gives the count of bytes to follow: E6 A5 B7 starts with 6 and two more,
        // and becomes 0x6977. A stray continuation byte turns into U+FFFD.
        if (c >= 0xF0) c &= 0x07, extra = 3;
        else if (c >= 0xE0) c &= 0x0F, extra = 2;
        else if (c >= 0xC0) c &= 0x1F, extra = 1;
        else if (c >= 0x80) c = 0xFFFD;
        for (uint32_t i = 0; i < extra; ++i) {
            // The byte that breaks a sequence is not consumed, so the outer loop reads it as the
            // next character. This also stops at the closing zero, so the read cannot run past the
            // end.
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (c >= 0x10000) {
            // Above the 16-bit range a surrogate pair is needed: 0x1F600 leaves 0xF600, giving
            // 0xD83D and 0xDE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Pixels; the size used when a control asks for height 0.
constexpr float kFontSize = 14.0f;

// ---------------------------------------------------------------- GL renderer of ImGui draw data
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
}
)";
const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The GL names of one top-level window. They are made with that window's context current and are
// valid only there.
struct GlObjects {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fontTexture = 0;
    GLint scale = -1, texture = -1;

    bool make()
    {
        program = gfx::linkProgram(kVertexShader, kFragmentShader);
        // TopState keeps the failure in glOk, and paintOverlay then draws nothing for this window.
        if (!program)
            return false;
        scale = glGetUniformLocation(program, "uScale");
        texture = glGetUniformLocation(program, "uTexture");
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        return true;
    }
};

GLuint makeTexture(int width, int height, GLenum format, const void* pixels)
{
    // The caller's binding on the active unit is put back at the end, since textures are also made
    // while a frame is being built.
    GLint oldTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Set explicitly because a row length left by other code would skew the rows read from pixels.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // format names the byte order of the source: GL_RGBA for the font atlas, GL_BGRA for
    // 0xAARRGGBB values as they lie in little-endian memory.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    return name;
}

// Draws the lists with the states it needs and puts the previous ones back.
void renderDrawData(const GlObjects& gl, ImDrawData* data, int width, int height)
{
    // Past this point both sizes are divisors, so zero has to stop here.
    if (!data || data->CmdListsCount == 0 || width <= 0 || height <= 0)
        return;
    GLint oldProgram, oldVao, oldBuffer, oldTexture, oldActive, oldViewport[4], oldScissor[4];
    GLint oldSrcRgb, oldDstRgb, oldSrcA, oldDstA, oldEqRgb, oldEqA;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
    // A texture binding belongs to its unit, so unit 0 is selected before the binding is read. The
    // restore below runs the other way: first the texture on unit 0, then the old active unit.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGetIntegerv(GL_VIEWPORT, oldViewport);
    glGetIntegerv(GL_SCISSOR_BOX, oldScissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &oldSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &oldDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &oldSrcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &oldDstA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &oldEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &oldEqA);
    GLboolean oldBlend = glIsEnabled(GL_BLEND), oldCull = glIsEnabled(GL_CULL_FACE),
              oldDepth = glIsEnabled(GL_DEPTH_TEST), oldStencil = glIsEnabled(GL_STENCIL_TEST),
              oldScissorOn = glIsEnabled(GL_SCISSOR_TEST);

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has factors of its own, so drawing over an opaque target leaves it opaque; with the
    // colour factors, a half transparent fill would lower the alpha there.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glUseProgram(gl.program);
    // Turns pixels into clip space: with a width of 800 the factor is 0.0025, so x = 400 lands at
    // 400 * 0.0025 - 1 = 0. The shader flips y, as ImGui counts from the top.
    glUniform2f(gl.scale, 2.0f / static_cast<float>(width), 2.0f / static_cast<float>(height));
    glUniform1i(gl.texture, 0);
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
    // The index buffer binding is part of the vertex array, so it must follow glBindVertexArray.
    // That is also why it is not saved above: binding the old array again brings its own back.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ibo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // Normalized, so colour bytes from 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Each list replaces the contents of the same two buffers, so its commands must be drawn
        // before the next list is uploaded.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0)
                continue;
            ImVec4 c = cmd.ClipRect;
            // An empty clip shows nothing, and glScissor rejects negative sizes.
            if (c.z <= c.x || c.w <= c.y)
                continue;
            // GL measures the scissor box from the bottom: in a window 600 high, a clip from y 100
            // to 150 starts at 600 - 150 = 450 and is 50 high.
            glScissor(static_cast<GLint>(c.x), static_cast<GLint>(height - c.w), static_cast<GLsizei>(c.z - c.x),
                      static_cast<GLsizei>(c.w - c.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            // The indices count from the command's own VtxOffset, so it is passed as the base
            // vertex; the index type follows the size ImGui was built with.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }

    glUseProgram(static_cast<GLuint>(oldProgram));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glActiveTexture(static_cast<GLenum>(oldActive));
    glBindVertexArray(static_cast<GLuint>(oldVao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldBuffer));
    glBlendEquationSeparate(static_cast<GLenum>(oldEqRgb), static_cast<GLenum>(oldEqA));
    glBlendFuncSeparate(static_cast<GLenum>(oldSrcRgb), static_cast<GLenum>(oldDstRgb), static_cast<GLenum>(oldSrcA),
                        static_cast<GLenum>(oldDstA));
    auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_BLEND, oldBlend);
    restore(GL_CULL_FACE, oldCull);
    restore(GL_DEPTH_TEST, oldDepth);
    restore(GL_STENCIL_TEST, oldStencil);
    restore(GL_SCISSOR_TEST, oldScissorOn);
    glViewport(oldViewport[0], oldViewport[1], oldViewport[2], oldViewport[3]);
    glScissor(oldScissor[0], oldScissor[1], oldScissor[2], oldScissor[3]);
}

ImU32 toImColor(uint32_t argb)
{
    // Only the order of the channels changes: 0xFF0078D7 becomes red 0x00, green 0x78, blue 0xD7,
    // alpha 0xFF.
    return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

// ---------------------------------------------------------------- per-window state
// A font as a control asks for it: its face and height in pixels (0: the layer's own).
using FontKey = std::pair<std::u16string, int32_t>;

// What the overlay keeps for one top-level window between frames. The context borrows atlas; the
// destructor's body runs before the members are destroyed, so the context goes first.
struct TopState {
    WindowId window = 0;
    ImFontAtlas atlas;
    ImGuiContext* context = nullptr;
    // Every font the window's controls asked for; the layer's own is {"", 0}.
    std::map<FontKey, ImFont*> fonts{{FontKey{}, nullptr}};
    // The atlas keeps a pointer to this data until it is built, so it lives here and must not
    // change between addFont and the build.
    ImVector<ImWchar> ranges;
    // Characters seen so far beyond ASCII. The set only grows, so text that comes back needs no
    // rebuild.
    std::set<char16_t> glyphs;
    bool fontsDirty = true;
    GlObjects gl;
    bool glOk = false;
    // The texture of one image. used is cleared before a frame and set when the image is drawn;
    // after a whole-window frame the unmarked ones are deleted.
    struct Image {
        GLuint name = 0;
        bool used = false;
    };
    std::map<uint64_t, Image> images;

    ~TopState()
    {
        // GL names die with the window's context; only ImGui's memory is ours.
        if (context)
            ImGui::DestroyContext(context);
    }

    static float sizeOf(const FontKey& key) { return key.second > 0 ? float(key.second) : kFontSize; }

    // The font for what a control asks; the layer's own until the atlas holds it.
    ImFont* font(const ControlFont& asked, float& size)
    {
        auto it = fonts.find({asked.face, asked.height});
        if (it == fonts.end() || !it->second)
            it = fonts.find(FontKey{});
        // Taken from the entry found, so a control that falls back to the layer's font also gets
        // that font's size, not the one it asked for.
        size = sizeOf(it->first);
        return it->second;
    }
    // Notes a font a control asks for; a new one rebuilds the atlas.
    void want(const ControlFont& asked)
    {
        if (fonts.try_emplace({asked.face, asked.height}, nullptr).second)
            fontsDirty = true;
    }

    // One font of the atlas: the face's own file for its glyphs, WenQuanYi Zen Hei for the Chinese it lacks.
    ImFont* addFont(const FontKey& key)
    {
        const float size = sizeOf(key);
        const ControlFontFile main = resolveControlFace(key.first);
        const ControlFontFile chinese = resolveControlFace(u"黑体");
        ImFontConfig config;
        // The bytes belong to the cache in controlFontBytes and are shared between atlases, so
        // this atlas must not free them.
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = 1;
        config.PixelSnapH = true;
        ImFont* font = nullptr;
        for (const ControlFontFile* file : {&main, &chinese}) {
            const std::vector<char>& bytes = controlFontBytes(*file);
            // The second file is skipped when it is the first one again. When the first has no
            // bytes, font is still null here and the second becomes the main font, not a merged
            // one.
            if (bytes.empty() || (file == &chinese && font && main.path == chinese.path))
                continue;
            // Merging adds glyphs to the font added last, so the first file that loads must go in
            // without it.
            config.MergeMode = font != nullptr;
            config.FontNo = file->index;
            ImFont* added = atlas.AddFontFromMemoryTTF(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()),
                                                       size, &config, ranges.Data);
            if (!font)
                font = added;
        }
        // With neither file readable, ImGui's built-in font stands in, so that drawText and
        // textWidth have a font to work with.
        if (!font) {
            ImFontConfig fallback;
            fallback.SizePixels = size;
            font = atlas.AddFontDefault(&fallback);
        }
        return font;
    }

    void rebuildFonts()
    {
        // This frees every ImFont, so the pointers in fonts are stale until the loop below
        // replaces each one.
        atlas.Clear();
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(atlas.GetGlyphRangesDefault());
        for (char16_t c : glyphs)
            builder.AddChar(static_cast<ImWchar>(c));
        ranges.clear();
        builder.BuildRanges(&ranges);
        for (auto& [key, font] : fonts)
            font = addFont(key);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The atlas is built here, from the font bytes and the ranges set above.
        atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
        if (glOk) {
            if (gl.fontTexture)
                glDeleteTextures(1, &gl.fontTexture);
            gl.fontTexture = makeTexture(w, h, GL_RGBA, pixels);
            // Draw commands carry this id, so it has to name the new texture before the next frame
            // is laid out.
            atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(gl.fontTexture)));
        }
        fontsDirty = false;
    }

    GLuint imageTexture(const ControlImage& image)
    {
        // A new entry has name 0, which triggers the upload; later frames reuse the texture.
        // Serials are not handed out twice, so an entry cannot come to stand for another picture.
        Image& entry = images[image.serial()];
        if (!entry.name)
            entry.name = makeTexture(static_cast<int>(image.width()), static_cast<int>(image.height()), GL_BGRA,
                                     image.argb().data());
        entry.used = true;
        return entry.name;
    }
};

std::map<WindowId, std::unique_ptr<TopState>>& topStates()
{
    static std::map<WindowId, std::unique_ptr<TopState>> states;
    return states;
}

// ---------------------------------------------------------------- the ImGui canvas
class ImGuiCanvas : public ControlCanvas {
public:
    ImGuiCanvas(TopState& state, ImDrawList* list) : m_state(state), m_list(list) { setFont({}); }

    // The font the next control draws with.
    void setFont(const ControlFont& font) { m_font = m_state.font(font, m_size); }

    // Where the next control lies (top-level coordinates) and what of it shows.
    void begin(int32_t originX, int32_t originY, const WindowRect& visible)
    {
        m_x = originX, m_y = originY;
        // The first entry is the control's visible part, in top-level coordinates. apply pushes
        // one rectangle onto the draw list, which end has to pop, so the two calls must be paired.
        m_clips.assign(1, visible);
        apply();
    }
    void end() { m_list->PopClipRect(); }

    void fillRect(const WindowRect& r, uint32_t color) override
    {
        m_list->AddRectFilled(point(r.left, r.top), point(r.right, r.bottom), toImColor(color));
    }
    void frameRect(const WindowRect& r, uint32_t color) override
    {
        ImVec2 a = point(r.left, r.top), b = point(r.right, r.bottom);
        m_list->AddRect({a.x + 0.5f, a.y + 0.5f}, {b.x - 0.5f, b.y - 0.5f}, toImColor(color), 0.0f, 0, 1.0f);
    }
    void drawText(int32_t x, int32_t y, std::u16string_view text, uint32_t color) override
    {
        std::string utf8 = NzFoundation::utf16ToUtf8(text);
        m_list->AddText(m_font, m_size, point(x, y), toImColor(color), utf8.data(), utf8.data() + utf8.size());
    }
    void drawImage(const WindowRect& r, const ControlImage& image) override
    {
        if (image.empty() || !m_state.glOk)
            return;
        GLuint name = m_state.imageTexture(image);
        m_list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)), point(r.left, r.top),
                         point(r.right, r.bottom));
    }
    void pushClip(const WindowRect& r) override
    {
        const WindowRect& top = m_clips.back();
        WindowRect local{r.left + m_x, r.top + m_y, r.right + m_x, r.bottom + m_y};
        // The new clip is moved to top-level coordinates and cut to the current one, so nesting
        // can only narrow it. For a control at (100, 50), {1, 1, 60, 20} becomes {101, 51, 160,
        // 70} before the cut.
        m_clips.push_back({std::max(top.left, local.left), std::max(top.top, local.top),
                           std::min(top.right, local.right), std::min(top.bottom, local.bottom)});
        // The draw list holds just one rectangle of ours at a time; the outer ones wait in m_clips
        // for popClip.
        m_list->PopClipRect();
        apply();
    }
    void popClip() override
    {
        // The first entry belongs to begin and end, so a popClip without its pushClip is ignored.
        if (m_clips.size() < 2)
            return;
        m_clips.pop_back();
        m_list->PopClipRect();
        apply();
    }
    int32_t textWidth(std::u16string_view text) override
    {
        std::string utf8 = NzFoundation::utf16ToUtf8(text);
        ImVec2 size = m_font->CalcTextSizeA(m_size, FLT_MAX, 0.0f, utf8.data(), utf8.data() + utf8.size());
        return static_cast<int32_t>(size.x + 0.5f);
    }
    int32_t lineHeight() override { return static_cast<int32_t>(m_size); }

private:
    ImVec2 point(int32_t x, int32_t y) const
    {
        return {static_cast<float>(x + m_x), static_cast<float>(y + m_y)};
    }
    void apply()
    {
        const WindowRect& c = m_clips.back();
        // Clips that do not overlap would give a right edge left of the left one; the max turns
        // that into an empty rectangle, which renderDrawData skips. The last argument is false
        // because m_clips already holds the intersection.
        m_list->PushClipRect({static_cast<float>(c.left), static_cast<float>(c.top)},
                             {static_cast<float>(std::max(c.left, c.right)), static_cast<float>(std::max(c.top, c.bottom))},
                             false);
    }

    TopState& m_state;
    ImDrawList* m_list;
    ImFont* m_font = nullptr;
    float m_size = kFontSize;
    int32_t m_x = 0, m_y = 0;
    std::vector<WindowRect> m_clips;
};

// ---------------------------------------------------------------- the overlay painter
// The characters the shown controls show, and the fonts they ask for.
void collectText(Window& w, std::u16string& out, TopState& state)
{
    for (Window* child : w.children()) {
        // A hidden window hides its whole subtree, so no glyphs or fonts are made for it.
        if (!child->isVisible())
            continue;
        if (auto* control = dynamic_cast<Control*>(child)) {
            control->appendShownText(out);
            state.want(control->font());
        }
        collectText(*child, out, state);
    }
}

void paintTree(Window& w, int32_t x, int32_t y, const WindowRect& clip, ImGuiCanvas& canvas)
{
    for (Window* child : w.children()) {
        if (!child->isVisible())
            continue;
        WindowRect r = child->windowRect();
        // A child's rectangle is relative to its parent: {10, 5, 60, 25} inside a parent at (100,
        // 50) lies at {110, 55, 160, 75} in the top level.
        WindowRect at{r.left + x, r.top + y, r.right + x, r.bottom + y};
        WindowRect visible{std::max(clip.left, at.left), std::max(clip.top, at.top), std::min(clip.right, at.right),
                           std::min(clip.bottom, at.bottom)};
        // Children are clipped to their parent, so nothing below this window can show either.
        if (visible.width() <= 0 || visible.height() <= 0)
            continue;
        if (auto* control = dynamic_cast<Control*>(child)) {
            canvas.begin(at.left, at.top, visible);
            canvas.setFont(control->font());
            control->paint(canvas);
            canvas.end();
        }
        // Children come after their parent and so cover it; among siblings, later ones in
        // children() cover earlier ones.
        paintTree(*child, at.left, at.top, visible, canvas);
    }
}

// Whether a visible control shows inside clip (x, y: w's client origin in
// the top level), as paintTree walks them.
bool controlIn(Window& w, int32_t x, int32_t y, const WindowRect& clip)
{
    for (Window* child : w.children()) {
        if (!child->isVisible())
            continue;
        const WindowRect r = child->windowRect();
        const WindowRect at{r.left + x, r.top + y, r.right + x, r.bottom + y};
        const WindowRect visible{std::max(clip.left, at.left), std::max(clip.top, at.top),
                                 std::min(clip.right, at.right), std::min(clip.bottom, at.bottom)};
        if (visible.width() <= 0 || visible.height() <= 0)
            continue;
        if (dynamic_cast<Control*>(child) || controlIn(*child, at.left, at.top, visible))
            return true;
    }
    return false;
}

bool hasControls(Window& w)
{
    // Hidden controls count as well: the question is only whether this window has use for a
    // TopState.
    for (Window* child : w.children())
        if (dynamic_cast<Control*>(child) || hasControls(*child))
            return true;
    return false;
}

void paintOverlay(Window& top, int width, int height, const WindowRect& area)
{
    ControlLayer::collect();
    if (!hasControls(top))
        return;
    // area may reach beyond the window, so it is cut to the frame; this clip then bounds
    // everything painted below.
    const WindowRect clip{std::max(0, area.left), std::max(0, area.top), std::min(width, area.right),
                          std::min(height, area.bottom)};
    const bool wholeWindow = clip.left == 0 && clip.top == 0 && clip.right == width && clip.bottom == height;
    // A part of the window without a control (a blinking marker) needs no
    // frame of the overlay: it would only walk and lay out every control.
    if (!wholeWindow && !controlIn(top, 0, 0, clip))
        return;
    auto& slot = topStates()[top.id()];
    if (!slot) {
        slot = std::make_unique<TopState>();
        slot->window = top.id();
        // Tried once per window: the slot stays after a failure, and later frames return at the
        // glOk test.
        slot->glOk = slot->gl.make();
        // The current context is global to ImGui, so the previous one is put back for other code
        // that uses it.
        ImGuiContext* previous = ImGui::GetCurrentContext();
        slot->context = ImGui::CreateContext(&slot->atlas);
        ImGui::SetCurrentContext(slot->context);
        ImGuiIO& io = ImGui::GetIO();
        // Without this ImGui would write its window settings to a file.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowPadding = {0, 0};
        style.WindowBorderSize = 0;
        // Control edges lie on whole pixels, and smoothing would blur them.
        style.AntiAliasedFill = false;
        style.AntiAliasedLines = false;
        style.AntiAliasedLinesUseTex = false;
        ImGui::SetCurrentContext(previous);
    }
    TopState& state = *slot;
    if (!state.glOk)
        return;

    std::u16string shown;
    collectText(top, shown, state);
    // ASCII is in the default ranges already. The text is looked at unit by unit, so surrogate
    // halves are left out, as alone they name no character.
    for (char16_t c : shown)
        if (c >= 0x80 && (c < 0xD800 || c > 0xDFFF) && state.glyphs.insert(c).second)
            state.fontsDirty = true;
    // Must happen before NewFrame, since ImGui locks the atlas while a frame is open.
    if (state.fontsDirty)
        state.rebuildFonts();

    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(state.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};
    // ImGui wants a time step above zero; the overlay has no use for the real one.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    // One bare window over the whole display, there only to supply a draw list. It takes no input,
    // because the controls get theirs through window messages.
    ImGui::Begin("##controls", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    for (auto& [serial, image] : state.images)
        image.used = false;
    ImGuiCanvas canvas(state, ImGui::GetWindowDrawList());
    paintTree(top, 0, 0, clip, canvas);
    ImGui::End();
    // Closes the frame and makes the draw data valid for renderDrawData.
    ImGui::Render();
    renderDrawData(state.gl, ImGui::GetDrawData(), width, height);
    ImGui::SetCurrentContext(previous);
    // Images of controls outside a partial present were not looked at.
    for (auto it = state.images.begin(); wholeWindow && it != state.images.end();) {
        if (!it->second.used) {
            glDeleteTextures(1, &it->second.name);
            it = state.images.erase(it);
        } else {
            ++it;
        }
    }
}

}

void ControlLayer::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    gfx::setOverlayPainter(paintOverlay);
}

namespace {

bool inside(const WindowRect& r, const WindowRect& area)
{
    // A control that is only partly inside was not drawn whole and keeps its pending paint.
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

// The controls the present drew whole (all of them after a whole present)
// need no paint of their own: a view of hundreds of controls would
// otherwise be presented once per control.
void validateControls(Window& window, const WindowRect& shown)
{
    for (Window* child : window.children()) {
        // Both rectangles are in top-level coordinates. The walk goes on below windows that are
        // not controls, since controls can lie deeper.
        if (dynamic_cast<Control*>(child) && inside(child->rectInTopLevel(), shown))
            child->validate();
        validateControls(*child, shown);
    }
}

void presentPart(Window& window, const WindowRect* area)
{
    if (!window.isAlive())
        return;
    Window* top = window.topLevel();
    // A window without a native one, as when running headless, has nothing to present to.
    if (!top->nativeWindow())
        return;
    // window need not be a Control, so Control::create may not have run yet.
    ControlLayer::install();
    if (top->isMinimized())
        return;
    if (area) {
        const WindowRect at = window.rectInTopLevel();
        // area is in the window's client coordinates: {5, 5, 7, 20} of a window at (100, 50) is
        // presented as {105, 55, 107, 70}.
        gfx::presentWindowArea(*top, {at.left + area->left, at.top + area->top, at.left + area->right,
                                      at.top + area->bottom});
    } else {
        gfx::presentWindow(*top);
    }
    // Uses the area gfx reports as presented, not the one asked for, so the controls validated are
    // those really drawn.
    validateControls(*top, gfx::lastPresentedArea(*top));
}

}

void ControlLayer::present(Window& window) { presentPart(window, nullptr); }

void ControlLayer::present(Window& window, const WindowRect& area) { presentPart(window, &area); }

void ControlLayer::setTextInputArea(Window& window)
{
    if (!window.topLevel()->nativeWindow())
        return;
    WindowRect r = window.rectInTopLevel();
    SDL_Rect area{r.left, r.top, r.width(), r.height()};
    // Tells the input method where the text is, so that its candidate window can open beside it.
    SDL_SetTextInputRect(&area);
    if (!SDL_IsTextInputActive())
        SDL_StartTextInput();
}

std::u16string ControlLayer::clipboardText()
{
    if (!WindowSystem::hasNativeWindows() || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    // SDL can return null, which counts as empty text; what it does return must be released with
    // SDL_free.
    std::u16string out = text ? fromUtf8(text) : std::u16string();
    SDL_free(text);
    return out;
}

void ControlLayer::setClipboardText(const std::u16string& text)
{
    if (WindowSystem::hasNativeWindows())
        SDL_SetClipboardText(NzFoundation::utf16ToUtf8(text).c_str());
}

void ControlLayer::collect()
{
    auto& states = topStates();
    // erase returns the next entry, so the loop can go on after a removal. It runs at the start of
    // every overlay paint, so the state of a closed window lasts at most until some window is
    // painted again.
    for (auto it = states.begin(); it != states.end();)
        it = WindowSystem::find(it->first) ? std::next(it) : states.erase(it);
}

}
