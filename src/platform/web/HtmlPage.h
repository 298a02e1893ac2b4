#pragma once
// One page of a page view: either a blank page that collects a log of small
// fragments (one <div> per element, the oldest dropped at the element limit),
// or a whole page given as HTML, to which log elements are added at the end of
// its body. Laid out with litehtml at the view's size and drawn through a
// sprite with the dialog fonts.
//
// UI thread; drawing needs the device lock like every other device use.

#include "platform/gfx/IGfxDevice.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace platform::gfx {
class GfxSprite;
}

namespace platform::web {

// A run of text as it was drawn (test hook).
struct DrawnText {
    std::string text;
    int32_t x = 0, y = 0;
    gfx::Color color = 0;
};

class PageContainer;
struct PageForm;

class HtmlPage {
public:
    // Fonts are made on device (the null device will do for measuring).
    explicit HtmlPage(gfx::IGfxDevice* device);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // A blank page ("about:blank"); the log is emptied.
    void clear();
    // A whole page; the log is emptied. baseUrl resolves its relative links.
    void setDocument(const std::string& html, const std::string& baseUrl = {});

    // One log element: content as markup when isHtml, else shown literally.
    // When the log already holds the limit, the oldest element goes first.
    void appendElement(const std::string& content, bool isHtml);
    size_t elementCount() const { return m_elements.size(); }
    void setMaxElements(uint16_t limit);
    uint16_t maxElements() const { return m_limit; }

    // Lays the page out for a view of width x height when the page or the
    // size changed; returns the height of the content.
    int32_t layout(int32_t width, int32_t height);
    int32_t contentHeight() const { return m_contentHeight; }

    // Draws the page with its top-left corner at (-scrollX, -scrollY) of the
    // viewport; sprite must be drawing. Lays out first when needed.
    void draw(gfx::GfxSprite& sprite, int32_t scrollX, int32_t scrollY);

    // A click at a point of the page (page coordinates): the resolved address
    // of the link under it, or empty.
    std::string click(int32_t x, int32_t y);

    // The page's forms, their fields' boxes in page coordinates (laid out
    // first); the native controls of the view stand in those boxes.
    std::vector<PageForm> forms();

    const std::string& title() const;
    const std::string& baseUrl() const;
    // The text of the page in document order, blanks collapsed (for tests).
    std::string plainText();
    // Every run of text a draw pass draws is appended here while set.
    void setTextHistory(std::vector<DrawnText>* history) { m_history = history; }
    // The markup the document is built from (for tests).
    std::string documentSource() const;

private:
    void rebuild();

    struct Engine;
    std::unique_ptr<Engine> m_engine;
    std::string m_pageHtml; // empty: the blank page
    std::deque<std::string> m_elements;
    uint16_t m_limit = 100;
    bool m_dirty = true;
    int32_t m_width = -1, m_height = -1;
    int32_t m_contentHeight = 0;
    std::vector<DrawnText>* m_history = nullptr;
};

}
