/*
 * Draws rectangles and text through one sprite on one device, between begin() and end(). Fonts are
 * made on demand and kept by pixel height for the life of the canvas. Text comes in as UTF-8 and
 * is converted to UTF-16 for the font, with damaged bytes replaced rather than refused. Measuring
 * takes the same path as drawing but leaves the sprite out.
 */
#include "platform/movie/MovieCanvas.h"

#include "platform/ui/GfxFont.h"
#include "platform/ui/GfxSprite.h"

#include <algorithm>

namespace platform::movie {

using namespace platform::gfx;

MovieCanvas::MovieCanvas(IGfxDevice& device) : m_device(device), m_sprite(std::make_unique<GfxSprite>(&device)) {}

MovieCanvas::~MovieCanvas() = default;

void MovieCanvas::begin(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    m_sprite->begin(kSpriteAlphaBlend);
}

void MovieCanvas::end() { m_sprite->end(); }

void MovieCanvas::fill(const Rect& rect, Color color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    Rect src{0, 0, rect.width(), rect.height()};
    Vec3 at{static_cast<float>(rect.left), static_cast<float>(rect.top), 0};
    // No texture is given: the source rectangle only carries the size, and the position places it.
    m_sprite->draw(nullptr, &src, nullptr, &at, color);
}

void MovieCanvas::frame(const Rect& r, Color color)
{
    fill({r.left, r.top, r.right, r.top + 1}, color);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, color);
    // The sides leave out the rows already drawn at top and bottom, so a translucent colour is not
    // blended twice in the corners.
    fill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, color);
    fill({r.right - 1, r.top + 1, r.right, r.bottom - 1}, color);
}

GfxFont* MovieCanvas::font(int32_t pixelHeight)
{
    auto it = m_fonts.find(pixelHeight);
    if (it == m_fonts.end()) {
        std::unique_ptr<GfxFont> made;
        if (GfxFont::create(&m_device, pixelHeight, 400, false, u"Arial", made) != kOk)
            made.reset();
        // A failed font is stored as null too, so it is not tried again on each draw.
        it = m_fonts.emplace(pixelHeight, std::move(made)).first;
    }
    return it->second.get();
}

void MovieCanvas::text(const Rect& rect, std::string_view utf8, uint32_t format, Color color, int32_t pixelHeight)
{
    // Clamping keeps the height usable and limits the font map to 195 entries, for heights 6 to
    // 200.
    GfxFont* f = utf8.empty() ? nullptr : font(std::clamp(pixelHeight, 6, 200));
    if (!f)
        return;
    std::u16string wide = utf8ToUtf16(utf8);
    Rect r = rect;
    f->drawText(m_sprite.get(), wide.c_str(), static_cast<int32_t>(wide.size()), &r, format, color);
}

Vec2 MovieCanvas::measure(std::string_view utf8, uint32_t format, int32_t maxWidth, int32_t pixelHeight)
{
    GfxFont* f = utf8.empty() ? nullptr : font(std::clamp(pixelHeight, 6, 200));
    if (!f)
        return {0, 0};
    std::u16string wide = utf8ToUtf16(utf8);
    // With kDtCalcRect the text is laid out but not drawn, and r receives its extent. The width is
    // kept at 1 or more for the layout.
    Rect r{0, 0, std::max(maxWidth, 1), 0};
    f->drawText(nullptr, wide.c_str(), static_cast<int32_t>(wide.size()), &r, format | kDtCalcRect, 0);
    return {static_cast<float>(r.width()), static_cast<float>(r.height())};
}

std::u16string utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for any input: no byte gives more than one UTF-16 unit, as a four-byte sequence
    // becomes two.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The number of continuation bytes the lead byte announces; -1 marks a byte that cannot
        // start a character.
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value each length may carry. The bytes C0 80 decode to 0, below 0x80, and
        // are refused as overlong, as are surrogates and values above 0x10FFFF.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra < 0 ? 0 : extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += u'\uFFFD';
            // Only one byte is skipped, so decoding picks up at the next valid lead byte. E4 B8 at
            // the end of the text gives two replacement characters.
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

}
