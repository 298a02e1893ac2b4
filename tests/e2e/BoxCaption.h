#pragma once
// The caption a message box draws itself where the window manager draws
// none (a yes/no box; every box without a window manager): the band across
// its top, light text on a dark ground. Read off the screen as the glyph of
// the caption's first character, rendered here by FreeType in the controls'
// text height, against the glyph of another character.
#include "GlyphShape.h"
#include "XPlayer.h"

namespace e2e {

constexpr int kCaptionBand = 24;               // the band's height
constexpr uint32_t kCaptionGround = 0x0078D7; // its ground, 0xRRGGBB

struct CaptionBandSeen {
    double glyph = 0, other = 0; // the best overlaps of the two glyphs with the band's ink
};

inline CaptionBandSeen captionBand(XPlayer& x, const XPlayer::Area& box, char32_t first, char32_t other = U'否')
{
    constexpr int kBand = kCaptionBand, kTextHeight = 14;
    testsupport::GlyphRenderer freetype;
    const uint32_t em = freetype.emOfCellHeight("WenQuanYi Zen Hei", kTextHeight);
    testsupport::GlyphMask glyph, otherGlyph;
    CaptionBandSeen seen;
    if (!freetype.render("WenQuanYi Zen Hei", em, first, glyph) || !freetype.render("WenQuanYi Zen Hei", em, other, otherGlyph))
        return seen;
    const atriume2e::Picture band = x.picture({box.window, box.x, box.y, box.width, kBand});
    testsupport::Screenshot shot{{}, band.width, band.height};
    for (uint32_t py = 0; py < band.height; ++py)
        for (uint32_t px = 0; px < band.width; ++px)
            shot.argb.push_back(0xFF000000 | band.at(px, py));
    auto light = [](uint32_t c) { return ((c >> 16) & 0xFF) >= 128 && ((c >> 8) & 0xFF) >= 128 && (c & 0xFF) >= 128; };
    seen.glyph = testsupport::bestGlyphMatch(shot, 0, 0, 40, kBand, glyph, light);
    seen.other = testsupport::bestGlyphMatch(shot, 0, 0, 40, kBand, otherGlyph, light);
    return seen;
}

// Until the band shows the caption's first character (a box paints a moment after it maps).
inline bool captionBandShows(XPlayer& x, const XPlayer::Area& box, char32_t first, CaptionBandSeen& seen, int ms = 30000)
{
    return XPlayer::waitFor([&] {
        seen = captionBand(x, box, first);
        return seen.glyph > 0.6 && seen.glyph > seen.other + 0.2;
    }, ms);
}

// The pixels of the band's ground, and its light ones (a caption's text).
inline void captionBandInk(XPlayer& x, const XPlayer::Area& box, size_t& ground, size_t& light)
{
    const atriume2e::Picture band = x.picture({box.window, box.x, box.y, box.width, kCaptionBand});
    ground = band.count(0, 0, band.width, band.height, [](uint32_t c) { return c == kCaptionGround; });
    light = band.count(0, 0, band.width, band.height, [](uint32_t c) {
        return ((c >> 16) & 0xFF) >= 128 && ((c >> 8) & 0xFF) >= 128 && (c & 0xFF) >= 128;
    });
}

// Drags the box by its band as a player drags a caption: pressed in the
// band's middle, the pointer moved by dx, dy, let go. The pointer goes on
// moving there (a pixel off and back) until followed() says the box followed:
// a window manager may hold the press a moment before the box takes it.
inline bool dragBand(XPlayer& x, const XPlayer::Area& box, int dx, int dy, const std::function<bool()>& followed)
{
    const int px = box.x + box.width / 2, py = box.y + kCaptionBand / 2;
    x.moveTo(px, py);
    XTestFakeButtonEvent(x.display(), 1, True, 0);
    XSync(x.display(), False);
    int nudge = 0;
    const bool moved = XPlayer::waitFor([&] {
        x.moveTo(px + dx + nudge, py + dy);
        nudge = nudge ? 0 : 1;
        return XPlayer::waitFor([&] { return followed(); }, 300);
    });
    x.moveTo(px + dx, py + dy);
    XTestFakeButtonEvent(x.display(), 1, False, 0);
    XSync(x.display(), False);
    return moved;
}

}
