/*
 * Keeps a page as source text plus a queue of log fragments, and turns them into a litehtml
 * document only when needed. Changes to the content just set m_dirty; the next layout() rebuilds
 * the document and renders it at the view's size. Drawing, clicking, collecting forms and reading
 * the text all go through layout() first, so they work on a current document. Engine ties together
 * the litehtml context, the container that litehtml calls back for fonts, drawing and links, and
 * the document itself.
 */
#include "platform/web/HtmlPage.h"

#include "platform/web/PageForm.h"

#include "platform/ui/GfxSprite.h"
#include "platform/web/PageContainer.h"
#include "platform/web/WebText.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace platform::web {

namespace {

// The defaults every page starts from: a small subset of a browser's own
// style sheet, enough for the community pages and the chat log.
constexpr char kMasterCss[] = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav { display: block; }
li { display: list-item; }
head, style, script, title, meta, link, base { display: none; }
body { margin: 4px; color: black; background-color: white; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
tr { display: table-row; } thead { display: table-header-group; } tbody { display: table-row-group; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: .83em 0; font-weight: bold; }
h4, h5, h6 { font-weight: bold; margin: 1em 0; }
p, ul, ol, dl { margin: 1em 0; }
ul, ol { padding-left: 40px; } ul { list-style-type: disc; } ol { list-style-type: decimal; }
b, strong, th { font-weight: bold; } i, em, cite { font-style: italic; }
u, ins { text-decoration: underline; } s, strike, del { text-decoration: line-through; }
a:link { color: #0000ee; text-decoration: underline; cursor: pointer; }
pre, code, tt { font-family: monospace; } pre { white-space: pre; }
center { text-align: center; }
hr { border: 1px inset; margin: 0.5em auto; }
br { display: block; }
img { display: inline-block; }
input, select, textarea, button { display: inline-block; vertical-align: middle; margin: 1px 2px; }
input, select { width: 160px; height: 22px; }
input[type=hidden] { display: none; }
input[type=checkbox], input[type=radio] { width: 16px; height: 16px; }
input[type=submit], input[type=button], input[type=reset], button { width: 96px; height: 26px; }
textarea { width: 360px; height: 64px; }
)";

// The explicit closing body tag gives bodyEnd() its insertion point.
constexpr char kBlankPage[] = "<html><head></head><body></body></html>";

// Where log elements go in a whole page: before its closing body tag, else at the end.
size_t bodyEnd(const std::string& html)
{
    // Lower-casing byte by byte keeps the length, so a position found in the copy is valid in html
    // too.
    std::string lower(html.size(), ' ');
    std::transform(html.begin(), html.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    size_t at = lower.rfind("</body");
    return at == std::string::npos ? html.size() : at;
}

// Walks the tree depth first and takes text from the leaves only. The blank added after each
// parent keeps neighbouring blocks from running together; plainText() collapses the surplus.
void collectText(const litehtml::element::ptr& el, std::string& out)
{
    if (!el)
        return;
    if (el->get_children_count() == 0) {
        std::string text;
        el->get_text(text);
        out += text;
        return;
    }
    for (size_t i = 0; i < el->get_children_count(); ++i)
        collectText(el->get_child(static_cast<int>(i)), out);
    out += ' ';
}

}

// The document holds pointers to the container and the context. Being declared last, it is also
// destroyed first.
struct HtmlPage::Engine {
    explicit Engine(gfx::IGfxDevice* device) : container(device) { context.load_master_stylesheet(kMasterCss); }
    litehtml::context context;
    PageContainer container;
    litehtml::document::ptr document;
};

HtmlPage::HtmlPage(gfx::IGfxDevice* device) : m_engine(std::make_unique<Engine>(device)) {}

HtmlPage::~HtmlPage()
{
    // The document releases its fonts through the container: drop it first.
    m_engine->document.reset();
}

void HtmlPage::clear()
{
    m_pageHtml.clear();
    m_elements.clear();
    m_engine->container.setBaseUrl({});
    m_dirty = true;
}

void HtmlPage::setDocument(const std::string& html, const std::string& baseUrl)
{
    m_pageHtml = html.empty() ? std::string(kBlankPage) : html;
    m_elements.clear();
    m_engine->container.setBaseUrl(baseUrl);
    m_dirty = true;
}

void HtmlPage::appendElement(const std::string& content, bool isHtml)
{
    while (m_limit > 0 && m_elements.size() >= m_limit)
        m_elements.pop_front();
    // With a limit of 0 the loop above does not run, and nothing is stored.
    if (m_limit == 0)
        return;
    m_elements.push_back("<div>" + (isHtml ? content : escapeHtml(content)) + "</div>");
    m_dirty = true;
}

void HtmlPage::setMaxElements(uint16_t limit)
{
    m_limit = limit;
    if (m_elements.size() > limit) {
        // The oldest are at the front: with 100 elements and a limit of 30, the first 70 go.
        m_elements.erase(m_elements.begin(), m_elements.begin() + long(m_elements.size() - limit));
        m_dirty = true;
    }
}

std::string HtmlPage::documentSource() const
{
    std::string page = m_pageHtml.empty() ? std::string(kBlankPage) : m_pageHtml;
    std::string log;
    for (const std::string& e : m_elements)
        log += e;
    page.insert(bodyEnd(page), log);
    return page;
}

// Builds a new document from the current source. layout() never asks for a width below 1, so the
// -1 left in m_width makes it render the new document even if the view's size is unchanged.
void HtmlPage::rebuild()
{
    // Released before its successor is made, so the old document gives its fonts back to the
    // container first.
    m_engine->document.reset();
    std::string source = documentSource();
    m_engine->document = litehtml::document::createFromUTF8(source.c_str(), &m_engine->container, &m_engine->context);
    m_dirty = false;
    m_width = -1;
}

int32_t HtmlPage::layout(int32_t width, int32_t height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (m_dirty)
        rebuild();
    // A change of height alone counts as well, because media queries may depend on it.
    if (width != m_width || height != m_height) {
        m_width = width, m_height = height;
        m_engine->container.setViewSize(width, height);
        if (m_engine->document) {
            // The media queries are evaluated against the new view size before rendering, so that
            // render() works with the styles that apply.
            m_engine->document->media_changed();
            m_engine->document->render(width);
            m_contentHeight = m_engine->document->height();
        } else {
            m_contentHeight = 0;
        }
    }
    return m_contentHeight;
}

void HtmlPage::draw(gfx::GfxSprite& sprite, int32_t scrollX, int32_t scrollY)
{
    // Repeats the last size, so this costs nothing unless the page is dirty. Before the first
    // layout the size is -1 and becomes 1 x 1.
    layout(std::max(m_width, 1), std::max(m_height, 1));
    if (!m_engine->document)
        return;
    // litehtml hands this pointer back to each drawing callback as its hdc; it need only live
    // until draw() returns.
    PageCanvas canvas{&sprite, m_history};
    litehtml::position clip(0, 0, m_width, m_height);
    // A scrollY of 50 moves the page up by 50, so page row 50 lands on the viewport's first row.
    m_engine->document->draw(reinterpret_cast<litehtml::uint_ptr>(&canvas), -scrollX, -scrollY, &clip);
}

std::string HtmlPage::click(int32_t x, int32_t y)
{
    layout(std::max(m_width, 1), std::max(m_height, 1));
    if (!m_engine->document)
        return {};
    litehtml::position::vector redraw;
    // Throws away a link left from before, so the result can only come from this click.
    m_engine->container.takeClickedLink();
    // litehtml follows the link under the hovered element, so the move must come before press and
    // release. The release reaches on_anchor_click, which stores the resolved address in the
    // container.
    m_engine->document->on_mouse_over(x, y, x, y, redraw);
    m_engine->document->on_lbutton_down(x, y, x, y, redraw);
    m_engine->document->on_lbutton_up(x, y, x, y, redraw);
    return m_engine->container.takeClickedLink();
}

std::vector<PageForm> HtmlPage::forms()
{
    layout(std::max(m_width, 1), std::max(m_height, 1));
    if (!m_engine->document)
        return {};
    return collectForms(m_engine->document->root(), m_engine->container.baseUrl());
}

const std::string& HtmlPage::title() const { return m_engine->container.caption(); }
const std::string& HtmlPage::baseUrl() const { return m_engine->container.baseUrl(); }

std::string HtmlPage::plainText()
{
    layout(std::max(m_width, 1), std::max(m_height, 1));
    std::string raw;
    if (m_engine->document)
        collectText(m_engine->document->root(), raw);
    std::string out;
    // Starting as true drops leading blanks; the loop at the end removes the trailing one. "  a \n
    // b " becomes "a b".
    bool blank = true;
    for (char c : raw) {
        bool isBlank = std::isspace(static_cast<unsigned char>(c)) != 0;
        if (isBlank && blank)
            continue;
        out += isBlank ? ' ' : c;
        blank = isBlank;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

}
