/*
 * Drives HtmlPage without a window: elements are appended or a document is set, and the outcome is
 * read as plain text, drawn words or link targets. Layout has to come before drawing and clicking,
 * since it gives the content its places. Elements added as plain text must show their markup,
 * while those added as HTML are interpreted.
 */
#include "platform/gfx/NullDevice.h"
#include "platform/ui/GfxSprite.h"
#include "platform/web/HtmlPage.h"

#include <gtest/gtest.h>

using namespace platform::web;

namespace {

// The page is given the device's address, so the device is declared first and outlives it.
class HtmlPageTest : public testing::Test {
protected:
    platform::gfx::PresentParameters params;
    platform::gfx::NullDevice device{params};
    HtmlPage page{&device};
};

}

TEST_F(HtmlPageTest, LogKeepsTheLastElementsUpToTheLimit)
{
    page.setMaxElements(100);
    for (int i = 0; i < 101; ++i)
        page.appendElement("line " + std::to_string(i), false);
    EXPECT_EQ(page.elementCount(), 100u);
    std::string text = page.plainText();
    EXPECT_EQ(text.find("line 0 "), std::string::npos);
    EXPECT_NE(text.find("line 1 "), std::string::npos);
    EXPECT_NE(text.find("line 100"), std::string::npos);
}

TEST_F(HtmlPageTest, PlainTextShowsMarkupLiterally)
{
    struct Row {
        const char* name;
        std::string text;
    };
    // Parsed as HTML, these would vanish, restyle the page or close its elements early; as text
    // they must come back unchanged.
    const Row rows[] = {
        {"bold", "<b>bold</b>"},
        {"script", "<script>alert('x')</script>"},
        {"style", "<style>body{display:none}</style>"},
        {"close the div", "</div></body><div style='color:red'>x"},
        {"entity", "&amp;&lt;"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        page.clear();
        page.appendElement(r.text, false);
        EXPECT_EQ(page.plainText(), r.text);
        EXPECT_EQ(page.elementCount(), 1u);
    }
}

TEST_F(HtmlPageTest, HtmlElementsAreInterpretedAndDrawn)
{
    page.appendElement("<span style='color: blue'>你好 Hello</span>", true);
    page.appendElement("second", false);
    int32_t h = page.layout(300, 200);
    EXPECT_GT(h, 20);
    std::vector<DrawnText> drawn;
    // Records each piece of text as it is drawn. "Hello" is looked up apart from the Chinese word
    // before it in the same span.
    page.setTextHistory(&drawn);
    platform::gfx::GfxSprite sprite(&device);
    ASSERT_EQ(sprite.begin(platform::gfx::kSpriteAlphaBlend), platform::gfx::kOk);
    page.draw(sprite, 0, 0);
    sprite.end();
    // Returns the first piece with exactly this text. A missing one is reported as a failure and
    // yields an empty record, so the test goes on.
    auto find = [&](const std::string& t) {
        for (const DrawnText& d : drawn)
            if (d.text == t)
                return d;
        ADD_FAILURE() << "not drawn: " << t;
        return DrawnText{};
    };
    DrawnText hello = find("Hello"), second = find("second");
    EXPECT_EQ(hello.color, 0xFF0000FFu);
    EXPECT_EQ(second.color, 0xFF000000u);
    EXPECT_GT(second.y, hello.y);
    EXPECT_EQ(page.plainText(), "你好 Hello second");
}

TEST_F(HtmlPageTest, LinkClickResolvesAgainstTheBase)
{
    page.setDocument("<html><body><a href='/next.zr?x=1'>next page</a></body></html>", "http://127.0.0.1:8080/a/b.zr");
    page.layout(400, 300);
    // The link starts with a slash, so it replaces the base's whole path, /a/b.zr, and keeps its
    // host and port.
    EXPECT_EQ(page.click(10, 10), "http://127.0.0.1:8080/next.zr?x=1");
    // A click away from the link gives an empty address.
    EXPECT_EQ(page.click(390, 290), "");
}

TEST_F(HtmlPageTest, ElementsGoToTheEndOfAWholePage)
{
    page.setDocument("<html><body><p>page</p></body></html>");
    page.appendElement("added", false);
    EXPECT_EQ(page.plainText(), "page added");
}
