/*
 * Plays a pair-matching card game, or shows a notice in its place when the movie is not playable.
 * A click reaches turn(), which opens cards and compares each second one with the first; two that
 * differ stay open while a countdown runs, and advance() closes them when it ends. During that
 * countdown turn() refuses every card, so at most one unmatched pair is open at a time. The close
 * button works in both forms.
 */
#include "platform/movie/MiniGameMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

namespace platform::movie {

namespace {
// Both tables are indexed by a card's symbol, so a symbol keeps its name and colour together.
const char* const kSymbolNames[MiniGameMovie::kCards / 2] = {"梅", "兰", "竹", "菊", "春", "夏", "秋", "冬"};
const gfx::Color kSymbolColours[MiniGameMovie::kCards / 2] = {0xFFC0392B, 0xFF8E44AD, 0xFF229954, 0xFFD4A017,
                                                               0xFF2E86C1, 0xFFE67E22, 0xFF6E2C00, 0xFF1B4F72};
constexpr int32_t kTitleHeight = 48;
}

MiniGameMovie::MiniGameMovie(std::string title, bool playable, uint32_t seed)
    : m_title(std::move(title)), m_playable(playable)
{
    // Halving the index deals each symbol twice: 0, 0, 1, 1, up to 7, 7.
    for (int i = 0; i < kCards; ++i)
        m_symbols[static_cast<size_t>(i)] = i / 2;
    // A fixed shuffle per seed, so that a game can be replayed in tests.
    for (int i = kCards - 1; i > 0; --i) {
        // Unsigned arithmetic wraps here by intent. The shift drops the low bits, which repeat in
        // short cycles in such a generator. The remainder picks a place from 0 to i, so a card may
        // also stay where it is.
        seed = seed * 1664525u + 1013904223u;
        std::swap(m_symbols[static_cast<size_t>(i)], m_symbols[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
    }
}

MovieValue MiniGameMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name == "setUsername" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        m_userName = args[0].text.substr(0, 64);
        changed();
    }
    return {};
}

bool MiniGameMovie::won() const
{
    // All cards open means all matched: pairs leave the game together, so the last two closed
    // cards are a pair.
    return m_playable && std::all_of(m_open.begin(), m_open.end(), [](bool open) { return open; });
}

bool MiniGameMovie::turn(int card)
{
    if (!m_playable || card < 0 || card >= kCards || m_open[static_cast<size_t>(card)] || m_turnBackMs)
        return false;
    m_open[static_cast<size_t>(card)] = true;
    if (m_first < 0) {
        m_first = card;
    } else {
        // A turn is two cards, so the first card alone does not count.
        ++m_turns;
        if (m_symbols[static_cast<size_t>(m_first)] == m_symbols[static_cast<size_t>(card)]) {
            m_first = -1; // a pair: both stay open
        } else {
            // m_first stays set as well: advance() needs both indices to close the cards.
            m_second = card;
            m_turnBackMs = kTurnBackMs;
        }
    }
    changed();
    return true;
}

void MiniGameMovie::advance(uint32_t elapsedMs)
{
    if (!m_turnBackMs)
        return;
    // Compared before subtracting, as the unsigned difference would wrap: 800 less 300 leaves 500,
    // while 900 elapsed gives 0.
    m_turnBackMs = elapsedMs >= m_turnBackMs ? 0 : m_turnBackMs - elapsedMs;
    if (m_turnBackMs == 0) {
        // Both indices are valid here, because the countdown is started only after both were set.
        m_open[static_cast<size_t>(m_first)] = m_open[static_cast<size_t>(m_second)] = false;
        m_first = m_second = -1;
        changed();
    }
}

gfx::Rect MiniGameMovie::cardRect(int card) const
{
    const int32_t rows = kCards / kColumns;
    const int32_t areaTop = kTitleHeight + 16, areaBottom = std::max(areaTop + rows * 40, height() - 80);
    // A cell is the card plus a gap of 12, sized by the tighter direction. At 400 by 400 the cells
    // are min(90, 64) = 64 and the cards 52; the grid starts at x 72, so card 5 (column 1, row 1)
    // covers 136, 128 to 188, 180.
    const int32_t side = std::max(20, std::min((width() - 40) / kColumns, (areaBottom - areaTop) / rows) - 12);
    const int32_t left = (width() - kColumns * (side + 12)) / 2;
    const int32_t col = card % kColumns, row = card / kColumns;
    return {left + col * (side + 12), areaTop + row * (side + 12), left + col * (side + 12) + side,
            areaTop + row * (side + 12) + side};
}

void MiniGameMovie::layout()
{
    // An unchanged size keeps the row, and with it a press in progress, which clear() would
    // forget.
    if (m_laidOutWidth == width() && m_laidOutHeight == height())
        return;
    m_laidOutWidth = width();
    m_laidOutHeight = height();
    m_buttons.clear();
    m_buttons.add({width() / 2 - 60, height() - 64, width() / 2 + 60, height() - 24}, "关闭", "OnQuit");
}

const MovieButtons& MiniGameMovie::buttons()
{
    layout();
    return m_buttons;
}

void MiniGameMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    layout();
    canvas.fill({0, 0, w, h}, kGround);
    canvas.text({0, 0, w, kTitleHeight}, m_title, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, 0xFFFFFFFF, 24);
    if (!m_playable) {
        canvas.text({20, kTitleHeight, w - 20, h - 80}, "「" + m_title + "」小游戏未包含在本版本中。",
                    gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtWordBreak, 0xFFFFE08A, 22);
    } else {
        for (int i = 0; i < kCards; ++i) {
            const gfx::Rect r = cardRect(i);
            const size_t k = static_cast<size_t>(i);
            canvas.fill(r, m_open[k] ? kFace : kBack);
            canvas.frame(r, 0xFF1C3550);
            if (m_open[k])
                canvas.text(r, kSymbolNames[m_symbols[k]], gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                            kSymbolColours[m_symbols[k]], std::max<int32_t>(16, r.height() / 2));
        }
        const std::string status = won() ? "全部配对！共翻了" + std::to_string(m_turns) + "次"
                                         : "已翻" + std::to_string(m_turns) + "次";
        canvas.text({20, h - 104, w - 20, h - 72}, status, gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                    0xFFFFFFFF, 18);
    }
    m_buttons.draw(canvas, 18);
}

bool MiniGameMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    layout();
    std::string clicked;
    // The button is asked before the cards, so a release that ends its press is taken here even
    // when it falls over a card.
    if (m_buttons.mouse(msg, x, y, clicked)) {
        changed();
        if (!clicked.empty())
            raise(clicked); // may end the movie: nothing of this object is used after it
        return true;
    }
    if (msg != window::MsgLButtonDown || !m_playable)
        return false;
    for (int i = 0; i < kCards; ++i) {
        const gfx::Rect r = cardRect(i);
        // Right and bottom edges are outside, and a click in the gap between cards turns nothing.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return turn(i);
    }
    return false;
}

}
