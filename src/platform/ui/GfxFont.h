#pragma once
// A font of one face, height, weight and slant, drawn through a sprite from
// a glyph atlas texture. Faces are found with fontconfig by family name
// ("Arial" resolves to a metric-compatible face such as Liberation Sans);
// characters the face lacks come from a fallback face, WenQuanYi Zen Hei for
// Chinese first, then whatever fontconfig offers for the character.
//
// Heights follow the classic convention: a positive height is the cell
// height (ascent plus descent), a negative one the em height, in pixels.
//
// UI thread; the caller holds the device lock.

#include "platform/gfx/IGfxDevice.h"
#include "platform/ui/GfxTextLayout.h"

#include <memory>
#include <string>

namespace platform::gfx {

class GfxSprite;

// Which font file a family, weight and slant resolve to.
struct FontFile {
    std::string path;
    int32_t index = 0;
    std::string family;
};
bool resolveFontFile(const std::string& family, uint32_t weight, bool italic, FontFile& out);

class GfxFont {
public:
    // kFail when no face could be found or loaded.
    static GfxResult create(IGfxDevice* device, int32_t height, uint32_t weight, bool italic,
                            const std::u16string& face, std::unique_ptr<GfxFont>& out);
    ~GfxFont();
    GfxFont(const GfxFont&) = delete;
    GfxFont& operator=(const GfxFont&) = delete;

    // Draws count characters (-1: up to the terminator) into rect with the
    // kDt* format, through sprite when given (it must be drawing), else
    // through a sprite of its own. With kDtCalcRect nothing is drawn and rect
    // receives the text's extent. Returns the height of the text, 0 on failure.
    int32_t drawText(GfxSprite* sprite, const char16_t* text, int32_t count, Rect* rect, uint32_t format, Color color);
    // The same layout blended into an image of width x height ARGB pixels
    // (rows top first) instead of the device, for art made ahead of time.
    int32_t drawTextToPixels(const char16_t* text, int32_t count, const Rect& rect, uint32_t format, Color color,
                             uint32_t* pixels, int32_t width, int32_t height);

    void onLostDevice() {}
    void onResetDevice() {}

    int32_t lineHeight() const;
    int32_t ascent() const;
    int32_t advanceOf(char32_t c);
    // The family of the main face as fontconfig resolved it.
    const std::string& family() const;

    struct Impl;

private:
    GfxFont();
    std::unique_ptr<Impl> m_impl;
};

}
