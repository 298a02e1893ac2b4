/*
 * Shows a fixed list of phrases as rows and raises a call when one is clicked. The mouse handler
 * stores the picked index in m_chosen and then raises; the program reads the choice back through
 * call. Drawing and hit testing share row, so a row is clicked where it is seen.
 */
#include "platform/movie/SlangMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

namespace platform::movie {

namespace {
// A phrase's position here is the number getSlangContentIndex answers, so reordering the list
// changes what a number means.
const char* const kPhrases[] = {
    "大家好，很高兴见到各位！",
    "快点吧，我等得花儿都谢了！",
    "不要走，决战到天亮！",
    "你的牌打得也太好了！",
    "不好意思，我要离开一会儿。",
    "和你合作真是太愉快了！",
    "再见了，我会想念大家的！",
};
}

int32_t SlangMovie::phraseCount() { return static_cast<int32_t>(sizeof kPhrases / sizeof kPhrases[0]); }

// Any index outside the list, including the -1 of no choice, gives an empty text.
const char* SlangMovie::phrase(int32_t index) { return index >= 0 && index < phraseCount() ? kPhrases[index] : ""; }

gfx::Rect SlangMovie::row(int32_t index) const
{
    // Rows repeat every 32 pixels, so index 2 spans 70 to 100; the two pixels between rows belong
    // to none.
    const int32_t top = kMargin + index * (kRowHeight + 2);
    return {kMargin, top, width() - kMargin, top + kRowHeight};
}

MovieValue SlangMovie::call(const std::string& name, const MovieArgs&)
{
    if (name == "getSlangType")
        return MovieValue::ofInt(kGroup);
    // Before any choice the number is 0, the same as for the first phrase; only the empty content
    // tells the two apart.
    if (name == "getSlangContentIndex")
        return MovieValue::ofInt(m_chosen < 0 ? 0 : m_chosen);
    if (name == "getSlangContent")
        return MovieValue::ofString(phrase(m_chosen));
    return {};
}

void SlangMovie::draw(MovieCanvas& canvas)
{
    if (width() <= 0 || height() <= 0)
        return;
    canvas.fill({0, 0, width(), height()}, kBackground);
    for (int32_t i = 0; i < phraseCount(); ++i) {
        const gfx::Rect r = row(i);
        canvas.fill(r, i == m_pressed ? kRowPressed : kRow);
        canvas.text({r.left + 4, r.top, r.right - 2, r.bottom}, kPhrases[i],
                    gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine, kText, 13);
    }
}

namespace {
bool contains(const gfx::Rect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}

bool SlangMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    int32_t hit = -1;
    for (int32_t i = 0; i < phraseCount(); ++i)
        if (contains(row(i), x, y))
            hit = i;
    if (msg == window::MsgLButtonDown) {
        m_pressed = hit;
        changed();
        return hit >= 0;
    }
    if (msg == window::MsgLButtonUp) {
        const bool picked = hit >= 0 && hit == m_pressed;
        m_pressed = -1;
        changed();
        if (picked) {
            // Stored before raise, so that a handler asking for the phrase during the call gets
            // this one.
            m_chosen = hit;
            raise("sendSlangMsg"); // may end the movie: nothing of this object is used after it
        }
        return picked;
    }
    return false;
}

}
