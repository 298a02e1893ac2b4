#pragma once
// Checks a screenshot for the shape of a known glyph: the glyph is rendered
// here by FreeType straight from the font file fontconfig gives (the Chinese
// face when the named one lacks the character), then looked for in a region
// of the screenshot. The score is the best overlap (intersection over union)
// of the glyph's ink with the screenshot's ink at any offset in the region: 1
// for the glyph itself, far less for another character or a missing-glyph box.

#include "platform/ui/GfxFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct GlyphMask {
    int32_t width = 0, height = 0;
    std::vector<bool> ink; // coverage of half or more, rows top to bottom
    size_t inkCount() const { return size_t(std::count(ink.begin(), ink.end(), true)); }
};

class GlyphRenderer {
public:
    GlyphRenderer() { FT_Init_FreeType(&m_library); }
    ~GlyphRenderer()
    {
        for (FT_Face f : m_faces)
            FT_Done_Face(f);
        FT_Done_FreeType(m_library);
    }
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // Pixels per em of a face asked for by cell height (ascent plus descent),
    // as the dialogs' positive font heights ask.
    uint32_t emOfCellHeight(const std::string& family, int32_t height, uint32_t weight = 400)
    {
        FT_Face f = open(family, weight);
        if (!f)
            return 0;
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        request.height = static_cast<FT_Long>(height) << 6;
        if (FT_Request_Size(f, &request) != 0)
            return 0;
        return f->size->metrics.y_ppem;
    }

    // The glyph of c at em pixels per em; false when no face has it.
    bool render(const std::string& family, uint32_t em, char32_t c, GlyphMask& out, uint32_t weight = 400)
    {
        FT_Face f = open(family, weight);
        if (f && !FT_Get_Char_Index(f, c))
            f = open("WenQuanYi Zen Hei");
        if (!f || !FT_Get_Char_Index(f, c) || FT_Set_Pixel_Sizes(f, 0, em) != 0
            || FT_Load_Char(f, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            return false;
        const FT_Bitmap& bm = f->glyph->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            return false;
        out.width = static_cast<int32_t>(bm.width);
        out.height = static_cast<int32_t>(bm.rows);
        out.ink.assign(size_t(out.width) * size_t(out.height), false);
        for (int32_t y = 0; y < out.height; ++y)
            for (int32_t x = 0; x < out.width; ++x)
                out.ink[size_t(y) * size_t(out.width) + size_t(x)] = bm.buffer[y * bm.pitch + x] >= 128;
        return out.width > 0 && out.height > 0;
    }

private:
    FT_Face open(const std::string& family, uint32_t weight = 400)
    {
        platform::gfx::FontFile file;
        if (!m_library || !platform::gfx::resolveFontFile(family, weight, false, file))
            return nullptr;
        FT_Face f = nullptr;
        if (FT_New_Face(m_library, file.path.c_str(), file.index, &f) != 0)
            return nullptr;
        m_faces.push_back(f);
        return f;
    }

    FT_Library m_library = nullptr;
    std::vector<FT_Face> m_faces;
};

// A screenshot as 0xAARRGGBB, rows top to bottom.
struct Screenshot {
    std::vector<uint32_t> argb;
    uint32_t width = 0, height = 0;
    uint32_t at(int32_t x, int32_t y) const { return argb[size_t(y) * width + size_t(x)]; }
};

// Ink of dark text on a light ground: coverage of half or more.
inline bool darkInk(uint32_t c)
{
    return ((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128;
}

// The best overlap of the glyph's ink with the screenshot's ink (inked(pixel))
// for the glyph's top-left corner anywhere in [left, right) × [top, bottom).
inline double bestGlyphMatch(const Screenshot& shot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             const GlyphMask& glyph, const std::function<bool(uint32_t)>& inked)
{
    double best = 0;
    for (int32_t oy = top; oy < bottom; ++oy)
        for (int32_t ox = left; ox < right; ++ox) {
            if (ox < 0 || oy < 0 || ox + glyph.width > int32_t(shot.width) || oy + glyph.height > int32_t(shot.height))
                continue;
            size_t both = 0, either = 0;
            for (int32_t y = 0; y < glyph.height; ++y)
                for (int32_t x = 0; x < glyph.width; ++x) {
                    bool expected = glyph.ink[size_t(y) * size_t(glyph.width) + size_t(x)];
                    bool seen = inked(shot.at(ox + x, oy + y));
                    both += expected && seen;
                    either += expected || seen;
                }
            if (either)
                best = std::max(best, double(both) / double(either));
        }
    return best;
}

}
