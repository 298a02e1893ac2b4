/*
 * Serves litehtml as its host: it makes and measures fonts, paints text, backgrounds and borders
 * through a sprite, and reports the view's size. Fonts are known to litehtml by a handle, which is
 * the position in m_fonts plus one. The drawing callbacks receive a PageCanvas as their hdc, and
 * all solid areas end in fill(), which cuts them to the top of the clip stack. Links are resolved
 * against the page's base address; a clicked one is stored until takeClickedLink() fetches it.
 */
#include "platform/web/PageContainer.h"

#include "platform/ui/GfxSprite.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/web/WebText.h"

#include <algorithm>
#include <cctype>

namespace platform::web {

namespace {

// Decodes one sequence per turn: the lead byte gives the length, and each following byte adds six
// bits. E4 B8 AD starts with 4, becomes 0x138 and ends as U+4E2D.
std::u16string toUtf16(const std::string& utf8)
{
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A byte that cannot start a sequence, or a sequence cut off by the end of the text,
        // yields one U+FFFD and moves on by a single byte.
        if (len == 0 || i + len > utf8.size()) {
            ++i;
        } else {
            cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            bool ok = true;
            for (size_t k = 1; k < len; ++k) {
                unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
                ok = ok && (cc & 0xC0) == 0x80;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
                cp = 0xFFFD;
            // After a bad continuation byte only the lead is skipped, so a valid character
            // beginning inside the supposed sequence is still read.
            i += ok ? len : 1;
        }
        // Above U+FFFF a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, giving D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The first family of a CSS font-family list, quotes taken off.
std::u16string firstFamily(const char* list)
{
    std::string s = list ? list : "";
    size_t comma = s.find(',');
    if (comma != std::string::npos)
        s.resize(comma);
    auto blank = [](unsigned char c) { return std::isspace(c) || c == '\'' || c == '"'; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    size_t b = 0;
    while (b < s.size() && blank(static_cast<unsigned char>(s[b])))
        ++b;
    s = s.substr(b);
    // Generic CSS families are replaced by real face names, and an empty list falls back to Arial
    // too.
    if (s.empty() || s == "serif" || s == "sans-serif")
        s = "Arial";
    else if (s == "monospace")
        s = "Liberation Mono";
    return toUtf16(s);
}

gfx::Color argbOf(const litehtml::web_color& c)
{
    return gfx::makeArgb(c.alpha, c.red, c.green, c.blue);
}

}

// Returns an empty string for links within the page and for relative ones whose base does not
// parse. An address with its own scheme is returned unchanged.
std::string resolveLink(const std::string& href, const std::string& base)
{
    if (href.empty() || href[0] == '#')
        return {};
    if (href.find("://") != std::string::npos)
        return href;
    WebUrl b;
    if (!parseWebUrl(base, b))
        return {};
    std::string root = b.scheme + "://" + b.host + ":" + std::to_string(b.port);
    if (href[0] == '/')
        return root + href;
    // The query goes first, since a slash in it would be mistaken for the last one of the path.
    // From "/a/b.html?p=/x" the folder is "/a/", so "c.html" becomes "/a/c.html".
    std::string dir = b.path.substr(0, b.path.find_first_of("?#"));
    dir = dir.substr(0, dir.rfind('/') + 1);
    return root + dir + href;
}

PageContainer::PageContainer(gfx::IGfxDevice* device) : m_device(device) {}
PageContainer::~PageContainer() = default;

// Handle 0 is the failure value of create_font. A deleted font leaves a null slot, so callers must
// check the result in both cases.
PageContainer::Font* PageContainer::fontOf(litehtml::uint_ptr handle)
{
    if (handle == 0 || handle > m_fonts.size())
        return nullptr;
    return m_fonts[handle - 1].get();
}

litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm)
{
    auto entry = std::make_unique<Font>();
    int px = std::clamp(size, 1, 400);
    bool slanted = italic == litehtml::fontStyleItalic;
    // If the requested face fails, Arial is tried at the same size, weight and slant; only when
    // both fail does litehtml get handle 0.
    if (!gfx::succeeded(gfx::GfxFont::create(m_device, -px, uint32_t(weight), slanted, firstFamily(faceName), entry->font))
        && !gfx::succeeded(gfx::GfxFont::create(m_device, -px, uint32_t(weight), slanted, u"Arial", entry->font)))
        return 0;
    entry->decoration = decoration;
    entry->size = px;
    entry->ascent = entry->font->ascent();
    entry->height = entry->font->lineHeight();
    if (fm) {
        fm->ascent = entry->ascent;
        fm->height = entry->height;
        fm->descent = std::max(0, entry->height - entry->ascent);
        // An estimate of half the font size, not measured from the face: 8 for a 16 pixel font.
        fm->x_height = std::max(1, px / 2);
        // With a decoration, blanks must be drawn as well, or the line would break between words.
        fm->draw_spaces = decoration != 0;
    }
    m_fonts.push_back(std::move(entry));
    return m_fonts.size();
}

void PageContainer::delete_font(litehtml::uint_ptr handle)
{
    // Only the slot is emptied. Erasing it would shift the later fonts and make their handles
    // point to the wrong ones.
    if (handle > 0 && handle <= m_fonts.size())
        m_fonts[handle - 1].reset();
}

int PageContainer::textWidth(const std::string& text, litehtml::uint_ptr handle)
{
    Font* f = fontOf(handle);
    if (!f)
        return 0;
    std::u16string wide = toUtf16(text);
    int width = 0;
    // Works on code points, so a surrogate pair counts as one character. litehtml breaks lines by
    // these widths.
    for (char32_t c : gfx::toCodePoints(wide.c_str(), static_cast<int32_t>(wide.size())))
        width += f->font->advanceOf(c);
    return width;
}

int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    return textWidth(text ? text : "", font);
}

// Cuts the area to the current clip before drawing. With x 10 and w 50 against a clip from 20 to
// 40, x becomes 20 and w 20; an area wholly outside ends with no positive width or height and is
// dropped, as is a fully transparent colour.
void PageContainer::fill(PageCanvas& canvas, int x, int y, int w, int h, gfx::Color color)
{
    if (!m_clips.empty()) {
        const litehtml::position& c = m_clips.back();
        int l = std::max(x, c.x), t = std::max(y, c.y);
        int r = std::min(x + w, c.x + c.width), b = std::min(y + h, c.y + c.height);
        x = l, y = t, w = r - l, h = b - t;
    }
    if (!canvas.sprite || w <= 0 || h <= 0 || (color >> 24) == 0)
        return;
    gfx::Rect src{0, 0, w, h};
    gfx::Vec3 pos{static_cast<float>(x), static_cast<float>(y), 0.0f};
    canvas.sprite->draw(nullptr, &src, nullptr, &pos, color);
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos)
{
    auto* canvas = reinterpret_cast<PageCanvas*>(hdc);
    Font* f = fontOf(font);
    if (!canvas || !f || !text)
        return;
    if (!m_clips.empty()) {
        const litehtml::position& c = m_clips.back();
        // Skips only runs that lie wholly outside the clip; one that overlaps it is passed on in
        // full.
        if (pos.x >= c.x + c.width || pos.x + pos.width <= c.x || pos.y >= c.y + c.height || pos.y + pos.height <= c.y)
            return;
    }
    // Recorded before the sprite is checked, so a canvas without a sprite still yields the
    // history.
    if (canvas->history)
        canvas->history->push_back({text, pos.x, pos.y, argbOf(color)});
    std::u16string wide = toUtf16(text);
    if (canvas->sprite) {
        gfx::Rect rect{pos.x, pos.y, pos.x + pos.width + f->size, pos.y + pos.height};
        f->font->drawText(canvas->sprite, wide.c_str(), static_cast<int32_t>(wide.size()), &rect,
                          gfx::kDtSingleLine | gfx::kDtNoPrefix | gfx::kDtNoClip, argbOf(color));
    }
    // Lines grow with the font: 1 pixel at size 16, 2 at size 28. They go through fill() and are
    // therefore clipped, unlike the glyphs.
    int thickness = std::max(1, f->size / 14);
    if (f->decoration & litehtml::font_decoration_underline)
        fill(*canvas, pos.x, pos.y + f->ascent + 1, pos.width, thickness, argbOf(color));
    if (f->decoration & litehtml::font_decoration_linethrough)
        fill(*canvas, pos.x, pos.y + f->ascent * 2 / 3, pos.width, thickness, argbOf(color));
    if (f->decoration & litehtml::font_decoration_overline)
        fill(*canvas, pos.x, pos.y, pos.width, thickness, argbOf(color));
}

void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    auto* canvas = reinterpret_cast<PageCanvas*>(hdc);
    if (!canvas || marker.marker_type == litehtml::list_style_type_none)
        return;
    // The marker is a centred square with half the shorter edge of its box, at least 2 pixels. A
    // 10 x 16 box gives a side of 5, offset by 2 and 5.
    int side = std::max(2, std::min(marker.pos.width, marker.pos.height) / 2);
    fill(*canvas, marker.pos.x + (marker.pos.width - side) / 2, marker.pos.y + (marker.pos.height - side) / 2, side,
         side, argbOf(marker.color));
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    auto* canvas = reinterpret_cast<PageCanvas*>(hdc);
    if (!canvas)
        return;
    const litehtml::position& b = bg.clip_box;
    fill(*canvas, b.x, b.y, b.width, b.height, argbOf(bg.color));
}

void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& p, bool)
{
    auto* canvas = reinterpret_cast<PageCanvas*>(hdc);
    if (!canvas)
        return;
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    if (visible(borders.top))
        fill(*canvas, p.x, p.y, p.width, borders.top.width, argbOf(borders.top.color));
    if (visible(borders.bottom))
        fill(*canvas, p.x, p.y + p.height - borders.bottom.width, p.width, borders.bottom.width,
             argbOf(borders.bottom.color));
    // The side edges span the full height and are painted after top and bottom, so they cover the
    // corners.
    if (visible(borders.left))
        fill(*canvas, p.x, p.y, borders.left.width, p.height, argbOf(borders.left.color));
    if (visible(borders.right))
        fill(*canvas, p.x + p.width - borders.right.width, p.y, borders.right.width, p.height,
             argbOf(borders.right.color));
}

void PageContainer::set_base_url(const litehtml::tchar_t* baseUrl)
{
    // A relative base is resolved against the current one. If nothing usable results, the old base
    // stays in force.
    std::string resolved = resolveLink(baseUrl ? baseUrl : "", m_baseUrl);
    if (!resolved.empty())
        m_baseUrl = resolved;
}

void PageContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    m_clicked = resolveLink(url ? url : "", m_baseUrl);
}

std::string PageContainer::takeClickedLink()
{
    std::string link = std::move(m_clicked);
    // A moved-from string has no guaranteed content; clearing it makes sure the same link is not
    // returned twice.
    m_clicked.clear();
    return link;
}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // ASCII letters only; Chinese has no case.
    bool start = true;
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && start))
            c = static_cast<char>(std::toupper(u));
        else if (tt == litehtml::text_transform_lowercase)
            c = static_cast<char>(std::tolower(u));
        // Tests the original byte: the letter after a blank starts a new word, so "hello world"
        // capitalizes to "Hello World".
        start = std::isspace(u) != 0;
    }
}

// Pushes the overlap of the new box and the current top. Each entry thus already includes all
// outer clips, and the drawing code need look only at the last one.
void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool)
{
    litehtml::position clip = pos;
    if (!m_clips.empty()) {
        const litehtml::position& c = m_clips.back();
        int l = std::max(clip.x, c.x), t = std::max(clip.y, c.y);
        int r = std::min(clip.x + clip.width, c.x + c.width), b = std::min(clip.y + clip.height, c.y + c.height);
        // Boxes that do not meet give a size of 0 rather than a negative one, and fill() then
        // draws nothing.
        clip = litehtml::position(l, t, std::max(0, r - l), std::max(0, b - t));
    }
    m_clips.push_back(clip);
}

// Uncovers the enclosing clip again; with the stack empty, drawing is not clipped here.
void PageContainer::del_clip()
{
    if (!m_clips.empty())
        m_clips.pop_back();
}

void PageContainer::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, m_width, m_height);
}

// Reports the size last given to the container, for the page as well as the device, so width and
// device-width queries answer alike. HtmlPage::layout() therefore sets the view size before
// media_changed().
void PageContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = m_width;
    media.height = media.device_height = m_height;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "zh";
    culture = "zh-CN";
}

}
