#pragma once
// The litehtml document container of HtmlPage: fonts are the dialog fonts
// (GfxFont, FreeType with fontconfig), measured headless and drawn through a
// sprite; backgrounds, borders and list markers are coloured quads. Images
// are not loaded: they take no room. Internal to platform/web.

#include "platform/gfx/IGfxDevice.h"
#include "platform/ui/GfxFont.h"
#include "platform/web/HtmlPage.h"

#include <litehtml/litehtml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::web {

// What a draw pass draws into: handed to the document as its "hdc".
struct PageCanvas {
    gfx::GfxSprite* sprite = nullptr;
    std::vector<DrawnText>* history = nullptr;
};

class PageContainer : public litehtml::document_container {
public:
    explicit PageContainer(gfx::IGfxDevice* device);
    virtual ~PageContainer();

    void setViewSize(int32_t width, int32_t height) { m_width = width, m_height = height; }
    const std::string& caption() const { return m_caption; }
    const std::string& baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const std::string& url) { m_baseUrl = url; }
    // The link clicked during the last mouse-up, resolved; empty for none.
    std::string takeClickedLink();

    // The fonts' advance of a UTF-8 text (for tests and layout).
    int textWidth(const std::string& text, litehtml::uint_ptr font);

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 14; }
    const litehtml::tchar_t* get_default_font_name() const override { return "Arial"; }
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
    void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override
    {
        sz.width = sz.height = 0;
    }
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& drawPos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override { m_caption = caption ? caption : ""; }
    void set_base_url(const litehtml::tchar_t* baseUrl) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    // Style sheets are not fetched: pages bring their styles inline.
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override
    {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Font {
        std::unique_ptr<gfx::GfxFont> font;
        unsigned int decoration = 0;
        int size = 0;
        int ascent = 0, height = 0;
    };
    Font* fontOf(litehtml::uint_ptr handle);
    void fill(PageCanvas& canvas, int x, int y, int w, int h, gfx::Color color);

    gfx::IGfxDevice* m_device;
    std::vector<std::unique_ptr<Font>> m_fonts; // handle = index + 1; deleted slots stay null
    std::vector<litehtml::position> m_clips;
    int32_t m_width = 0, m_height = 0;
    std::string m_caption, m_baseUrl, m_clicked;
};

// The address a link leads to, resolved against the page's base address.
std::string resolveLink(const std::string& href, const std::string& base);

}
