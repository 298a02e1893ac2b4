/*
 * Finds font files through fontconfig, rasterises characters with FreeType and draws laid-out
 * text, either as sprites from a texture atlas or straight into a pixel buffer. Measuring fills a
 * cache of glyph metrics. Drawing through a sprite also copies the bitmap into an atlas page,
 * which is uploaded just before a quad uses it. Cache, pages and pen belong to one font and are
 * tied together by a generation number that tells whether a cached place still holds. The FreeType
 * library and the fontconfig lock are shared by all fonts.
 */
#include "platform/ui/GfxFont.h"

#include "foundation/core/Utf8.h"

#include "platform/ui/GfxSprite.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

// [SECTION] FreeType and fontconfig
// [SECTION] glyph atlas
// [SECTION] drawing

namespace platform::gfx {

// ---------------------------------------------------------------- FreeType and fontconfig
namespace {

// One library for the whole program, made at first use; null when FreeType cannot start, which
// GfxFont::create checks. It is not released, so a font destroyed late in the program can still
// free its faces.
FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::mutex& fontconfigLock()
{
    static std::mutex m;
    return m;
}

// The caller holds fontconfigLock() and keeps ownership of the pattern. Fontconfig expects both
// substitutions before a match. It returns the closest font, so success does not mean that the
// wanted family or character was found.
bool matchPattern(FcPattern* pattern, FontFile& out)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (!match)
        return false;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        // The strings belong to match, so they are copied before it is destroyed. The index picks
        // a face within a collection file and stays 0 when the match gives none.
        out.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
    }
    FcPatternDestroy(match);
    return ok;
}

// A font file that holds the character, preferring WenQuanYi Zen Hei for
// Chinese.
bool resolveFallback(char32_t c, const std::string& preferred, FontFile& out)
{
    std::lock_guard<std::mutex> lock(fontconfigLock());
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!preferred.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(preferred.c_str()));
    FcCharSet* set = FcCharSetCreate();
    // A set with this one character makes fontconfig favour fonts that cover it. Coverage is a
    // preference and not a promise, so faceFor looks the glyph up again in the opened face.
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    bool ok = matchPattern(pattern, out);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return ok;
}

constexpr char kChineseFallback[] = "WenQuanYi Zen Hei";
// Side of a page in pixels. At 4 bytes a pixel, 512 × 512 makes 1 MiB a page.
constexpr uint32_t kAtlasSize = 512;
// Pages of glyphs a font keeps before it starts over (4 MiB at most).
constexpr size_t kMaxAtlasPages = 4;
// How many extra faces one font opens. After that, a character none of them has is drawn with the
// main face's missing glyph.
constexpr size_t kMaxFallbacks = 4;

// What is cached for one character, in whole pixels. A new entry has generation 0 while the atlas
// starts at 1, so a glyph that was only measured counts as not placed. Zero width or height means
// there is nothing to draw.
struct Glyph {
    int32_t width = 0, height = 0;   // of the bitmap
    int32_t left = 0, top = 0;       // bearing from the pen position and baseline
    int32_t advance = 0;
    // Where the bitmap lies in the atlas; valid while generation matches the atlas's.
    uint32_t page = 0, generation = 0;
    int32_t x = 0, y = 0;
};

// One texture of the glyph atlas and its pixels.
struct AtlasPage {
    // White with zero alpha. Glyphs change only the alpha, so the text colour can come from the
    // sprite, and filtering at a glyph's edge does not blend in a dark colour.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kAtlasSize) * kAtlasSize, 0x00FFFFFFu);
    TexturePtr texture;
    // Set when pixels has changed since the last upload.
    bool dirty = true;
};

}

bool resolveFontFile(const std::string& family, uint32_t weight, bool italic, FontFile& out)
{
    std::lock_guard<std::mutex> lock(fontconfigLock());
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(weight ? weight : 400)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    bool ok = matchPattern(pattern, out);
    FcPatternDestroy(pattern);
    return ok;
}

// ---------------------------------------------------------------- glyph atlas
// Glyphs are placed in the pages of the atlas only when drawn; measuring text
// needs their metrics alone. A page that fills opens the next one, so glyphs
// that a frame has already queued keep their pixels; only when every page is
// full does the atlas start over, after the sprite has drawn what it queued.
struct GfxFont::Impl {
    // Not owned; it must stay alive as long as the font draws.
    IGfxDevice* device = nullptr;
    FT_Face face = nullptr;
    std::vector<FT_Face> fallbacks;
    std::string family;
    // Pixel size of the main face, given to each fallback so that mixed text has one size.
    uint32_t pixelEm = 0;
    int32_t ascent = 0, descent = 0, lineHeight = 0;
    std::map<char32_t, Glyph> glyphs;
    std::vector<AtlasPage> pages;
    // Raised when the atlas starts over, which makes all cached places stale at once without a
    // pass through glyphs.
    uint32_t generation = 1;
    // Where the next bitmap goes; starting at 1 leaves an empty border at the page's edge.
    int32_t penX = 1, penY = 1, rowHeight = 0; // in the last page

    ~Impl()
    {
        for (FT_Face f : fallbacks)
            FT_Done_Face(f);
        if (face)
            FT_Done_Face(face);
    }

    // Tries the main face, then the fallbacks already open, then asks fontconfig. Glyph index 0 is
    // FreeType's sign for a missing character. A face always comes back, the main one as the last
    // resort, so callers need no null check.
    FT_Face faceFor(char32_t c)
    {
        if (FT_Get_Char_Index(face, c))
            return face;
        for (FT_Face f : fallbacks)
            if (FT_Get_Char_Index(f, c))
                return f;
        // Control characters never start a font search.
        if (fallbacks.size() >= kMaxFallbacks || c < 0x20)
            return face;
        FontFile file;
        bool cjk = (c >= 0x2E80 && c < 0xA000) || (c >= 0xF900 && c < 0xFB00) || (c >= 0xFF00 && c < 0xFFF0)
                   || (c >= 0x3000 && c < 0x3100);
        // Characters in the ranges above, such as U+4E2D, try the Chinese font first. The search
        // without a family serves all others, and these too when the first finds nothing.
        if (!(cjk && resolveFallback(c, kChineseFallback, file)) && !resolveFallback(c, {}, file))
            return face;
        FT_Face f = nullptr;
        if (FT_New_Face(library(), file.path.c_str(), file.index, &f) != 0)
            return face;
        if (!FT_Get_Char_Index(f, c)) {
            FT_Done_Face(f);
            return face;
        }
        // Width 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(f, 0, pixelEm);
        fallbacks.push_back(f);
        return f;
    }

    // The glyph slot of c rendered, or null.
    FT_GlyphSlot render(char32_t c)
    {
        // The slot belongs to the face and is overwritten by the next character loaded from it, so
        // its bitmap must be used before then.
        FT_Face f = faceFor(c);
        return FT_Load_Char(f, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0 ? f->glyph : nullptr;
    }

    // Metrics of c; its bitmap is not placed.
    Glyph& metrics(char32_t c)
    {
        // References into the map stay valid while other characters are added. A character that
        // fails to render is cached too, with zero size and advance, and is not tried again.
        auto it = glyphs.find(c);
        if (it != glyphs.end())
            return it->second;
        Glyph g;
        if (FT_GlyphSlot slot = render(c)) {
            g.width = static_cast<int32_t>(slot->bitmap.width);
            g.height = static_cast<int32_t>(slot->bitmap.rows);
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            // The advance comes in 64ths of a pixel and is rounded to the nearest: 680 (10.6
            // pixels) gives 712 >> 6 = 11, and 650 gives 10.
            g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            // A bitmap must fit on an empty page with a free pixel on each side, so 509 is the
            // largest side allowed. The advance is kept, and the text around an oversized glyph
            // stays in place.
            if (g.width >= int32_t(kAtlasSize) - 2 || g.height >= int32_t(kAtlasSize) - 2)
                g.width = g.height = 0; // too large to draw
        }
        return glyphs.emplace(c, g).first->second;
    }

    // Room for a w × h bitmap in the last page: the next page when it is
    // full, or, when every page is, the atlas afresh once sprite has drawn the
    // quads it queued (their pixels are about to be overwritten).
    void makeRoom(int32_t w, int32_t h, GfxSprite* sprite)
    {
        // The row is ended before the height is tested, because that test needs the new penY. At
        // penX 500 a glyph 11 wide just fits (512), and one 12 wide starts the next row.
        if (!pages.empty() && penX + w + 1 > int32_t(kAtlasSize))
            penX = 1, penY += rowHeight + 1, rowHeight = 0;
        if (!pages.empty() && penY + h + 1 <= int32_t(kAtlasSize))
            return;
        if (pages.size() >= kMaxAtlasPages) {
            if (sprite && sprite->isDrawing())
                sprite->flush();
            // The first page is kept, with its texture if it has one, and used again; the others
            // are dropped.
            pages.resize(1);
            std::fill(pages[0].pixels.begin(), pages[0].pixels.end(), 0x00FFFFFFu);
            pages[0].dirty = true;
            ++generation;
        } else {
            pages.emplace_back();
        }
        penX = penY = 1, rowHeight = 0;
    }

    // The glyph of c with its bitmap in the atlas.
    const Glyph& placed(char32_t c, GfxSprite* sprite)
    {
        Glyph& g = metrics(c);
        // Nothing to copy for an empty glyph or for one already placed in this generation.
        if (g.width == 0 || g.height == 0 || g.generation == generation)
            return g;
        FT_GlyphSlot slot = render(c);
        // Only the metrics are cached, so the bitmap is rendered anew. It must have the cached
        // size, since that size decides both the room reserved and how much the copy reads.
        if (!slot || int32_t(slot->bitmap.width) != g.width || int32_t(slot->bitmap.rows) != g.height) {
            g.width = g.height = 0;
            return g;
        }
        makeRoom(g.width, g.height, sprite);
        const FT_Bitmap& bm = slot->bitmap;
        // Taken only after makeRoom, which may add or drop pages.
        AtlasPage& page = pages.back();
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x) {
                // A monochrome bitmap packs eight pixels in a byte, leftmost in the highest bit: x
                // = 10 is in byte 1, shifted down by 5. Both kinds end as coverage from 0 to 255,
                // stored as alpha over white.
                uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                ? ((bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1) * 255
                                : bm.buffer[y * bm.pitch + x];
                page.pixels[size_t(penY + y) * kAtlasSize + size_t(penX + x)] = (uint32_t(v) << 24) | 0x00FFFFFFu;
            }
        g.page = static_cast<uint32_t>(pages.size() - 1);
        g.x = penX, g.y = penY;
        // Read after makeRoom, which may have raised it.
        g.generation = generation;
        page.dirty = true;
        // One empty column after each glyph, so that filtering does not pick up its neighbour.
        penX += g.width + 1;
        rowHeight = std::max(rowHeight, g.height);
        return g;
    }

    // The page's texture with every glyph placed so far.
    bool upload(AtlasPage& page)
    {
        // Creating the texture already passes the pixels, so the page is then up to date. Within a
        // generation a glyph's pixels are not changed once placed, so a later update only adds
        // glyphs beside those that queued quads show.
        if (!page.texture) {
            if (!succeeded(device->createTexture(kAtlasSize, kAtlasSize, page.pixels.data(), page.texture)))
                return false;
            page.dirty = false;
        }
        if (page.dirty) {
            device->updateTexture(*page.texture, page.pixels.data());
            page.dirty = false;
        }
        return true;
    }
};

GfxFont::GfxFont() : m_impl(std::make_unique<Impl>()) {}
GfxFont::~GfxFont() = default;

GfxResult GfxFont::create(IGfxDevice* device, int32_t height, uint32_t weight, bool italic, const std::u16string& face,
                          std::unique_ptr<GfxFont>& out)
{
    out.reset();
    if (!device || !library())
        return kInvalidCall;
    FontFile file;
    if (!resolveFontFile(NzFoundation::utf16ToUtf8(face), weight, italic, file))
        return kFail;
    std::unique_ptr<GfxFont> font(new GfxFont());
    Impl& d = *font->m_impl;
    d.device = device;
    d.family = file.family;
    if (FT_New_Face(library(), file.path.c_str(), file.index, &d.face) != 0) {
        // Left null so that the destructor does not try to free a face that was never opened.
        d.face = nullptr;
        return kFail;
    }
    // The sign chooses what is measured, as in Windows font heights: positive is the whole cell
    // from ascender to descender, negative the em size alone. Zero means a cell of 16.
    int32_t h = height == 0 ? 16 : height;
    FT_Size_RequestRec request{};
    request.type = h > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
    // FreeType takes sizes in 64ths of a pixel, so 16 becomes 1024. If the face refuses the
    // request, the height is tried as a plain em size.
    request.height = static_cast<FT_Long>(std::abs(h)) << 6;
    if (FT_Request_Size(d.face, &request) != 0)
        FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(std::abs(h)));
    d.pixelEm = std::max<uint32_t>(1, d.face->size->metrics.y_ppem);
    // Rounded up so that no part of a glyph row is lost: 12.25 pixels is 784, and (784 + 63) >> 6
    // = 13. FreeType's descender is negative below the baseline, so it is negated first.
    d.ascent = static_cast<int32_t>((d.face->size->metrics.ascender + 63) >> 6);
    d.descent = static_cast<int32_t>((-d.face->size->metrics.descender + 63) >> 6);
    d.lineHeight = std::max(d.ascent + d.descent, std::abs(h));
    out = std::move(font);
    return kOk;
}

int32_t GfxFont::lineHeight() const { return m_impl->lineHeight; }
int32_t GfxFont::ascent() const { return m_impl->ascent; }
const std::string& GfxFont::family() const { return m_impl->family; }

int32_t GfxFont::advanceOf(char32_t c)
{
    // A tab is always as wide as four spaces and does not move to a tab stop. Layout and both
    // drawing methods use this width, which keeps their lines in step.
    if (c == U'\t')
        return 4 * m_impl->metrics(U' ').advance;
    if (c == U'\r' || c == U'\n')
        return 0;
    return m_impl->metrics(c).advance;
}

// ---------------------------------------------------------------- drawing
int32_t GfxFont::drawText(GfxSprite* sprite, const char16_t* text, int32_t count, Rect* rect, uint32_t format,
                          Color color)
{
    Impl& d = *m_impl;
    if (!rect || !text)
        return 0;
    std::u32string chars = toCodePoints(text, count);
    auto advance = [this](char32_t c) { return advanceOf(c); };
    std::vector<TextLine> lines = layoutLines(chars, format, rect->width(), advance);
    int32_t total = d.lineHeight * static_cast<int32_t>(lines.size());
    // Measuring only: right and bottom are set from the layout, left and top stay, and neither the
    // sprite nor the atlas is touched.
    if (format & kDtCalcRect) {
        int32_t widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    std::unique_ptr<GfxSprite> own;
    // Outside a running batch the text gets a sprite of its own, which is begun here and ended
    // after the last line.
    if (!sprite || !sprite->isDrawing()) {
        own = std::make_unique<GfxSprite>(d.device);
        if (!succeeded(own->begin(kSpriteAlphaBlend)))
            return 0;
        sprite = own.get();
    }
    // Place the text's glyphs first, so that a page is uploaded once per text.
    for (char32_t c : chars)
        d.placed(c, sprite);
    std::vector<Vec2> origins = placeLines(lines, *rect, format, d.lineHeight);
    bool clip = !(format & kDtNoClip);
    for (size_t li = 0; li < lines.size(); ++li) {
        int32_t penX = static_cast<int32_t>(origins[li].x);
        int32_t baseline = static_cast<int32_t>(origins[li].y) + d.ascent;
        for (size_t i = lines[li].begin; i < lines[li].end; ++i) {
            // Usually returns at once after the pass above. If a long text made the atlas start
            // over, this puts the glyph back, and makeRoom has the earlier quads drawn before
            // their pixels go.
            const Glyph g = d.placed(chars[i], sprite);
            int32_t advanceX = chars[i] == U'\t' ? advanceOf(U'\t') : g.advance;
            if (g.width > 0) {
                // Top counts upward from the baseline and screen rows count downward: with
                // baseline 20, top 9 and height 12 the glyph covers rows 11 up to 23.
                Rect dst{penX + g.left, baseline - g.top, penX + g.left + g.width, baseline - g.top + g.height};
                Rect src{g.x, g.y, g.x + g.width, g.y + g.height};
                if (clip) {
                    int32_t l = std::max(dst.left, rect->left), t = std::max(dst.top, rect->top);
                    int32_t r = std::min(dst.right, rect->right), b = std::min(dst.bottom, rect->bottom);
                    // The glyph lies wholly outside, but the pen still moves so that the following
                    // ones keep their places.
                    if (l >= r || t >= b) {
                        penX += advanceX;
                        continue;
                    }
                    // The source loses the same pixels as the target, so the glyph is cut and not
                    // scaled: a left edge moved from 3 to 5 moves src.left by 2. This uses the
                    // unclipped dst and so comes before dst is replaced.
                    src = {src.left + (l - dst.left), src.top + (t - dst.top), src.right - (dst.right - r),
                           src.bottom - (dst.bottom - b)};
                    dst = {l, t, r, b};
                }
                AtlasPage& page = d.pages[g.page];
                if (!d.upload(page))
                    break;
                Vec3 pos{static_cast<float>(dst.left), static_cast<float>(dst.top), 0.0f};
                sprite->draw(page.texture, &src, nullptr, &pos, color);
            }
            penX += advanceX;
        }
    }
    if (own)
        own->end();
    return total;
}

// Draws into a caller's image of width × height pixels, stored row by row without gaps, with alpha
// in the top byte. It lays text out as drawText does but needs no sprite, texture or atlas page;
// only the metrics cache is filled.
int32_t GfxFont::drawTextToPixels(const char16_t* text, int32_t count, const Rect& rect, uint32_t format, Color color,
                                  uint32_t* pixels, int32_t width, int32_t height)
{
    Impl& d = *m_impl;
    if (!text || !pixels || width <= 0 || height <= 0)
        return 0;
    std::u32string chars = toCodePoints(text, count);
    auto advance = [this](char32_t c) { return advanceOf(c); };
    std::vector<TextLine> lines = layoutLines(chars, format, rect.width(), advance);
    std::vector<Vec2> origins = placeLines(lines, rect, format, d.lineHeight);
    const bool clip = !(format & kDtNoClip);
    const uint32_t colorAlpha = color >> 24;
    for (size_t li = 0; li < lines.size(); ++li) {
        int32_t penX = static_cast<int32_t>(origins[li].x);
        int32_t baseline = static_cast<int32_t>(origins[li].y) + d.ascent;
        for (size_t i = lines[li].begin; i < lines[li].end; ++i) {
            const int32_t step = chars[i] == U'\t' ? advanceOf(U'\t') : d.metrics(chars[i]).advance;
            // Straight from the rasteriser: no atlas page is needed for an image.
            FT_GlyphSlot slot = chars[i] == U'\t' ? nullptr : d.render(chars[i]);
            const FT_Bitmap* bm = slot ? &slot->bitmap : nullptr;
            for (int32_t y = 0; bm && y < int32_t(bm->rows); ++y)
                for (int32_t x = 0; x < int32_t(bm->width); ++x) {
                    const int32_t px = penX + slot->bitmap_left + x, py = baseline - slot->bitmap_top + y;
                    // Tested even when clipping to rect is off, so nothing is written outside the
                    // image.
                    if (px < 0 || py < 0 || px >= width || py >= height)
                        continue;
                    if (clip && (px < rect.left || px >= rect.right || py < rect.top || py >= rect.bottom))
                        continue;
                    const uint32_t coverage = bm->pixel_mode == FT_PIXEL_MODE_MONO
                                                  ? ((bm->buffer[y * bm->pitch + x / 8] >> (7 - x % 8)) & 1) * 255
                                                  : bm->buffer[y * bm->pitch + x];
                    // Glyph coverage scaled by the colour's alpha: 128 and 128 give 64. Pixels
                    // that come to 0 are left as they are.
                    const uint32_t a = coverage * colorAlpha / 255;
                    if (a == 0)
                        continue;
                    uint32_t& dst = pixels[size_t(py) * size_t(width) + size_t(px)];
                    uint32_t out = 0;
                    // Blends blue, green and red in turn, rounding to the nearest: 255 over 0 at a
                    // = 64 gives (16320 + 127) / 255 = 64.
                    for (int shift : {0, 8, 16}) {
                        const uint32_t sc = (color >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
                        out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                    }
                    const uint32_t da = dst >> 24;
                    // The alphas combine so that the result never falls below a or passes 255: 64
                    // over 128 gives 64 + 95 = 159.
                    dst = out | ((a + da * (255 - a) / 255) << 24);
                }
            penX += step;
        }
    }
    return d.lineHeight * static_cast<int32_t>(lines.size());
}

}
