/*
 * Runs a one-line text field as a message handler plus a painter that share the text, the caret
 * index and the scroll. Typing, deleting and pasting go through insert() or erase(), which end in
 * changed() to repaint and notify the parent. paint() measures the text and leaves behind the
 * caret edges and caret rectangle; later mouse clicks and blink ticks read these, so they reflect
 * the last paint, not necessarily the current text. Indices count UTF-16 units, and caret moves
 * and deletions treat a surrogate pair as one step.
 */
#include "platform/controls/EditBox.h"

#include "platform/controls/ControlLayer.h"
#include "platform/controls/ControlMessages.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdlib>

namespace platform::controls {

using namespace window;

namespace {
constexpr uint32_t kBlinkTimer = 1;
constexpr uint32_t kBlinkMs = 530;
constexpr int32_t kMargin = 3;

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}

// Called here because virtual calls made from the base destructor would no longer reach this
// class's overrides.
EditBox::~EditBox() { destroy(); }

void EditBox::setLimitText(uint32_t limit) { m_limit = limit == 0 ? kDefaultLimit : limit; }

// Clamps to the text length. With a pair at units 2 and 3, position 3 becomes 2.
void EditBox::setCaret(size_t position)
{
    position = std::min(position, m_text.size());
    if (position > 0 && position < m_text.size() && isLow(m_text[position]) && isHigh(m_text[position - 1]))
        --position; // never between the halves of a pair
    if (position == m_caret)
        return;
    m_caret = position;
    m_caretOn = true;
    invalidate();
}

void EditBox::textChanged()
{
    // setText: caret to the end, as a replaced text is read from its end.
    m_caret = m_text.size();
    m_pendingHigh = 0;
    notifyParent(NotifyEditChange);
}

// A disabled box ignores key-up, so a Control key held now would otherwise still count as held
// once the box is enabled again.
void EditBox::enabledChanged()
{
    m_pendingHigh = 0;
    m_control = false;
}

// Runs after text and caret are both updated, since the parent may read them while handling the
// notice.
void EditBox::changed()
{
    m_caretOn = true;
    invalidate();
    notifyParent(NotifyEditChange);
}

// All or nothing: with a limit of 10 and 9 units present, a two-unit pair is refused and the text
// stays as it was.
void EditBox::insert(std::u16string_view units)
{
    if (m_text.size() + units.size() > m_limit) {
        notifyParent(NotifyEditMaxText);
        return;
    }
    m_text.insert(m_caret, units);
    m_caret += units.size();
    changed();
}

// The caller picks a count that covers whole pairs and a start within the text.
void EditBox::erase(size_t from, size_t count)
{
    if (count == 0)
        return;
    m_text.erase(from, count);
    m_caret = from;
    changed();
}

intptr_t EditBox::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    switch (msg) {
    case MsgLimitText:
        setLimitText(static_cast<uint32_t>(wParam));
        return 0;
    case MsgSetFocus:
        m_caretOn = true;
        setTimer(kBlinkTimer, kBlinkMs);
        ControlLayer::setTextInputArea(*this);
        invalidate();
        notifyParent(NotifyEditSetFocus);
        return 0;
    case MsgKillFocus:
        killTimer(kBlinkTimer);
        m_caretOn = false;
        // The key-up may go to another window once focus is lost.
        m_control = false;
        invalidate();
        notifyParent(NotifyEditKillFocus);
        return 0;
    case MsgTimer:
        if (wParam == kBlinkTimer) {
            // A blink changes the caret's pixels alone.
            m_caretOn = !m_caretOn;
            // The rectangle is empty before the first paint or when the caret is clipped away;
            // then the whole box is redrawn.
            if (m_caretRect.width() > 0 && m_caretRect.height() > 0)
                invalidateRect(m_caretRect);
            else
                invalidate();
        }
        return 0;
    default: break;
    }
    // Limit, focus and timer messages are served above even when disabled; anything else ends
    // here, still marked as handled.
    if (!isEnabled())
        return 0;
    switch (msg) {
    case MsgLButtonDown:
    case MsgLButtonDblClk: {
        setFocus();
        int32_t x = pointX(lParam);
        size_t best = m_text.size();
        if (!m_edges.empty()) {
            int32_t bestDistance = INT32_MAX;
            // Bounded by both sizes because the text may have changed since the edges were
            // measured. On a tie the left edge wins.
            for (size_t i = 0; i < m_edges.size() && i <= m_text.size(); ++i)
                if (int32_t d = std::abs(m_edges[i] - x); d < bestDistance)
                    bestDistance = d, best = i;
        }
        setCaret(best);
        return 0;
    }
    case MsgChar: {
        auto c = static_cast<char16_t>(wParam);
        if (isHigh(c)) {
            m_pendingHigh = c;
            return 0;
        }
        if (isLow(c)) {
            if (m_pendingHigh) {
                char16_t pair[2] = {m_pendingHigh, c};
                m_pendingHigh = 0;
                insert({pair, 2});
            }
            return 0;
        }
        // Any other character drops a waiting high half, so it can't join a later low one.
        m_pendingHigh = 0;
        if (c >= 0x20 && c != 0x7F)
            insert({&c, 1});
        return 0;
    }
    case MsgKeyDown:
        switch (wParam) {
        case KeyControl: m_control = true; break;
        case KeyBack:
            if (m_caret > 0) {
                size_t n = (m_caret >= 2 && isLow(m_text[m_caret - 1]) && isHigh(m_text[m_caret - 2])) ? 2 : 1;
                erase(m_caret - n, n);
            }
            break;
        case KeyDelete:
            if (m_caret < m_text.size()) {
                size_t n = (m_caret + 1 < m_text.size() && isHigh(m_text[m_caret]) && isLow(m_text[m_caret + 1])) ? 2 : 1;
                erase(m_caret, n);
            }
            break;
        case KeyLeft:
            if (m_caret > 0)
                setCaret(m_caret >= 2 && isLow(m_text[m_caret - 1]) && isHigh(m_text[m_caret - 2]) ? m_caret - 2
                                                                                                 : m_caret - 1);
            break;
        case KeyRight:
            if (m_caret < m_text.size())
                setCaret(m_caret + 1 < m_text.size() && isHigh(m_text[m_caret]) ? m_caret + 2 : m_caret + 1);
            break;
        case KeyHome: setCaret(0); break;
        case KeyEnd: setCaret(m_text.size()); break;
        case 'V':
            if (m_control) {
                std::u16string clip = ControlLayer::clipboardText();
                clip = clip.substr(0, clip.find_first_of(u"\r\n"));
                // Text may already exceed a lowered limit, and the unsigned subtraction would then
                // wrap. With limit 10 and 7 units present, a 5-unit clip is cut to 3, or to 2 if
                // the cut would split a pair.
                size_t room = m_text.size() < m_limit ? m_limit - m_text.size() : 0;
                if (clip.size() > room) {
                    clip.resize(room);
                    if (!clip.empty() && isHigh(clip.back()))
                        clip.pop_back();
                    notifyParent(NotifyEditMaxText);
                }
                if (!clip.empty())
                    insert(clip);
            }
            break;
        default: forwardDialogKey(wParam, lParam); break;
        }
        return 0;
    case MsgKeyUp:
        if (wParam == KeyControl)
            m_control = false;
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void EditBox::setPassword(bool password)
{
    if (password == m_password)
        return;
    m_password = password;
    invalidate();
}

void EditBox::appendShownText(std::u16string& out) const
{
    // One mask character is enough for the glyph list and gives away neither the text nor its
    // length.
    out += m_password ? std::u16string(u"*") : m_text;
}

void EditBox::paint(ControlCanvas& canvas)
{
    // What the box shows: the text, or one mask character per unit.
    const std::u16string shown = m_password ? std::u16string(m_text.size(), u'*') : m_text;
    WindowRect r = clientRect();
    canvas.fillRect(r, isEnabled() ? colors::kWindow : colors::kWindowDisabled);
    canvas.frameRect(r, hasFocus() && isEnabled() ? colors::kFocusEdge : colors::kEdge);

    // Caret positions, then the scroll that keeps the caret inside.
    m_edges.assign(m_text.size() + 1, 0);
    for (size_t i = 1; i <= m_text.size(); ++i)
        m_edges[i] = canvas.textWidth(std::u16string_view(shown).substr(0, i));
    int32_t inner = std::max(1, r.width() - 2 * kMargin);
    int32_t caretX = m_edges[std::min(m_caret, m_text.size())];
    // Scrolls just far enough to put the caret on the last inner pixel: width 106 gives inner 100,
    // so a caret at 150 sets the scroll to 51.
    if (caretX - m_scroll > inner - 1)
        m_scroll = caretX - inner + 1;
    // Going left, a third of the width stays visible before the caret: at 40 with scroll 51, the
    // scroll becomes 7.
    if (caretX < m_scroll)
        m_scroll = std::max(0, caretX - inner / 3);
    // After deletions this pulls the text back so no needless gap stays on the right.
    m_scroll = std::max(0, std::min(m_scroll, std::max(0, m_edges.back() - inner + 1)));
    for (int32_t& e : m_edges)
        e += kMargin - m_scroll;

    int32_t lh = canvas.lineHeight();
    int32_t y = (r.height() - lh) / 2;
    const WindowRect inside{kMargin - 1, 1, r.width() - kMargin + 1, r.height() - 1};
    canvas.pushClip(inside);
    canvas.drawText(kMargin - m_scroll, y, shown, isEnabled() ? colors::kText : colors::kTextDisabled);
    const int32_t x = m_edges[std::min(m_caret, m_text.size())];
    // Stored even in the dark blink phase, so the next tick knows which pixels to redraw.
    m_caretRect = {std::max(x, inside.left), std::max(y, inside.top), std::min(x + 1, inside.right),
                   std::min(y + lh, inside.bottom)};
    if (hasFocus() && isEnabled() && m_caretOn)
        canvas.fillRect({x, y, x + 1, y + lh}, colors::kText);
    canvas.popClip();
}

}
