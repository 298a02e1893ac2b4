/*
 * Holds a row of cards as copies in a vector whose order decides both the layout and which card a
 * click selects. Cards come in from a shared deck or another list and leave for a target list, and
 * the rest are then laid out again from the stored position. The raised flag on each card serves
 * as the selection and also as the mark for removal. The deck belongs to the caller and must
 * outlive its use here.
 */
#include "cardgame/client/CCardSurfaceGroup.h"

#include "ui/controls/CuDialog.h"
#include "ui/controls/CuStatic.h"

#include <algorithm>
#include <string>

namespace cardgame {

void CCardSurfaceGroup::setDialog(CuDialog* dialog)
{
    if (!dialog)
        return;
    m_dialog = dialog;
    // Also returns the row to Fanned, so a call to setMode() has to come after this one.
    m_mode = Fanned;
}

uint32_t CCardSurfaceGroup::width() const
{
    uint32_t n = static_cast<uint32_t>(m_surfaces.size());
    // With a fanStep of 20 and a cardWidth of 80, five cards give 20 * 4 + 80 = 160.
    if (m_mode == Fanned)
        return m_params->fanStep * (n - 1) + m_params->cardWidth; // an empty row reports one step less than a card
    if (m_mode == Stacked)
        return m_params->cardWidth;
    return 0;
}

// Lays out every card from its index, so it must run after any change to the row. In a fan a
// raised card keeps its lift; in a pile the raised state is ignored.
void CCardSurfaceGroup::setPosition(uint32_t x, uint32_t y)
{
    m_x = x, m_y = y;
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        CCardSurface& s = m_surfaces[i];
        uint32_t step = static_cast<uint32_t>(i);
        if (m_mode == Fanned)
            s.setPosition(x + m_params->fanStep * step, s.isRaised() ? y - m_params->raiseStep : y);
        else
            s.setPosition(x, y + m_params->pileStep * step);
    }
    if (!m_label)
        return;
    if (m_mode == Stacked && !m_surfaces.empty()) {
        const CCardSurface& last = m_surfaces.back();
        m_label->SetLocation(static_cast<int32_t>(last.x), static_cast<int32_t>(last.y));
    } else {
        // A fan or an empty pile shows no count.
        m_label->SetVisible(false);
    }
}

void CCardSurfaceGroup::relabel()
{
    if (m_label)
        m_label->SetText(std::u16string(u"") + [](size_t n) {
            // The text holds only digits, so widening each char to char16_t is enough.
            std::string d = std::to_string(n);
            return std::u16string(d.begin(), d.end());
        }(m_surfaces.size()));
}

// The label is made on first use and kept until clear(). If the dialog does not deliver one, the
// row works on without a count.
void CCardSurfaceGroup::showCount()
{
    if (!m_dialog)
        return;
    if (!m_label) {
        m_dialog->AddStatic(m_labelId, u"", 0, 0, static_cast<int32_t>(m_params->cardWidth),
                            static_cast<int32_t>(m_params->cardHeight), false, &m_label);
        if (!m_label)
            return;
        m_dialog->SetFont(12, u"黑体", 35, 58);
        m_label->SetTextStyle(12, 0xFFFFFFFF, DT_CENTER | DT_VCENTER);
    }
    if (!m_surfaces.empty()) {
        const CCardSurface& last = m_surfaces.back();
        m_label->SetLocation(static_cast<int32_t>(last.x), static_cast<int32_t>(last.y));
    }
    relabel();
    m_label->SetVisible(true);
}

void CCardSurfaceGroup::revealNext()
{
    // m_revealed counts the cards shown from the front and is therefore the index of the next one.
    if (m_revealed < m_surfaces.size())
        m_surfaces[m_revealed++].setVisible(true);
}

// More than a query: once the last card of a pile is out, it also puts up the count label.
bool CCardSurfaceGroup::allRevealed()
{
    if (m_revealed < m_surfaces.size())
        return false;
    if (m_mode == Stacked)
        showCount();
    return true;
}

void CCardSurfaceGroup::dealBacks(CuDialog* dialog, uint32_t mode, uint32_t perHand)
{
    if (!dialog || !m_surfaces.empty())
        return;
    m_dialog = dialog;
    m_mode = mode;
    // A deck of exactly perHand cards deals nothing: with perHand 17, a deck of 54 leaves 37, but
    // a deck of 17 stays whole. The dialog and the mode have been set by then in either case.
    if (!m_deck || m_deck->size() <= perHand)
        return;
    // The cards are only moved over here. Placing and showing them is left to setPosition() and
    // revealNext().
    m_surfaces.insert(m_surfaces.end(), m_deck->begin(), m_deck->begin() + perHand);
    m_deck->erase(m_deck->begin(), m_deck->begin() + perHand);
}

void CCardSurfaceGroup::dealAllBacks(CuDialog* dialog, uint32_t mode, uint32_t perHand)
{
    if (!dialog || !m_surfaces.empty())
        return;
    m_dialog = dialog;
    m_mode = mode;
    // Differs from dealBacks() only in this test, which lets the last perHand cards go and leaves
    // the deck empty.
    if (!m_deck || m_deck->size() < perHand)
        return;
    m_surfaces.insert(m_surfaces.end(), m_deck->begin(), m_deck->begin() + perHand);
    m_deck->erase(m_deck->begin(), m_deck->begin() + perHand);
}

// The source keeps its cards, unlike the deck in dealBacks(), so both lists then refer to the same
// panels.
void CCardSurfaceGroup::takeFromDeck(Surfaces& source, uint32_t n)
{
    if (n == 0)
        return;
    // An n of -1 arrives as the largest uint32_t, and the minimum turns it into the whole source.
    size_t count = std::min<size_t>(n, source.size());
    for (size_t i = 0; i < count; ++i) {
        CCardSurface s = source[i];
        s.setSize(m_params->cardWidth, m_params->cardHeight);
        if (!s.getControl() && m_dialog)
            s.attach(m_dialog);
        s.setVisible(true);
        m_surfaces.push_back(s);
    }
    relabel();
    setPosition(m_x, m_y);
}

void CCardSurfaceGroup::moveCardsTo(uint32_t n, Surfaces& target)
{
    size_t count = std::min<size_t>(n, m_surfaces.size());
    target.insert(target.end(), m_surfaces.begin(), m_surfaces.begin() + count);
    m_surfaces.erase(m_surfaces.begin(), m_surfaces.begin() + count);
    // Keeps the reveal index within the shorter row: 17 revealed cards with 3 moved away leave 14.
    m_revealed = std::min(m_revealed, m_surfaces.size());
    relabel();
    setPosition(m_x, m_y);
}

// Hit areas overlap in a fan when hitWidth is larger than fanStep, so the search goes on to the
// end and the highest index wins. Returns -1 when nothing is hit.
int CCardSurfaceGroup::lastHit(size_t from, uint32_t px, uint32_t py) const
{
    int hit = -1;
    for (size_t i = from; i < m_surfaces.size(); ++i)
        if (m_surfaces[i].hitTest(px, py))
            hit = static_cast<int>(i);
    return hit;
}

// The first card clicked sets the direction of the drag that follows, through m_dragLowers. The
// returned pointer goes into the vector and is good only until the row changes.
CCardSurface* CCardSurfaceGroup::toggleAt(uint32_t px, uint32_t py)
{
    int i = lastHit(0, px, py);
    if (i < 0)
        return nullptr;
    CCardSurface& s = m_surfaces[static_cast<size_t>(i)];
    if (s.isRaised()) {
        s.lower();
        m_dragLowers = true;
    } else {
        s.raise();
        m_dragLowers = false;
    }
    return &s;
}

void CCardSurfaceGroup::toggleRange(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    int start, end;
    // A drag to the left swaps its two points, so that start is the card under the left one. A
    // drag from x = 300 to x = 120 looks for start at 120 and for end at 300.
    if (x2 <= x1) {
        start = lastHit(0, x2, y2);
        end = start < 0 ? -1 : lastHit(static_cast<size_t>(start), x1, y1);
    } else {
        start = lastHit(0, x1, y1);
        end = start < 0 ? -1 : lastHit(static_cast<size_t>(start), x2, y2);
    }
    if (start < 0 || end < 0 || start > end)
        return;
    // Cards already in the wanted state are left alone by raise() and lower(), so repeating a
    // range while dragging does no harm.
    for (int i = start; i <= end; ++i) {
        if (m_dragLowers)
            m_surfaces[static_cast<size_t>(i)].lower();
        else
            m_surfaces[static_cast<size_t>(i)].raise();
    }
}

void CCardSurfaceGroup::lowerAll()
{
    for (CCardSurface& s : m_surfaces)
        s.lower();
}

void CCardSurfaceGroup::raiseCards(const std::vector<SurfaceCard>& cards)
{
    for (const SurfaceCard& c : cards)
        for (CCardSurface& s : m_surfaces)
            if (s.card == c && !s.isRaised()) {
                s.raise();
                // One surface per listed card. A card listed twice raises two equal surfaces,
                // since the one already raised is passed over.
                break;
            }
}

void CCardSurfaceGroup::removeCards(const std::vector<SurfaceCard>& cards, Surfaces& target)
{
    // Drops the player's own selection first, or those cards would leave the row too. The cards to
    // remove are then marked by raising them, which works only for cards that have a panel.
    lowerAll();
    for (CCardSurface& s : m_surfaces)
        if (std::find(cards.begin(), cards.end(), s.card) != cards.end())
            s.raise();
    moveRaisedTo(target);
}

void CCardSurfaceGroup::moveRaisedTo(Surfaces& target)
{
    Surfaces kept;
    for (CCardSurface& s : m_surfaces) {
        if (s.isRaised()) {
            // Lowered before it is copied, so the target gets the card at its normal height and
            // unselected.
            s.lower();
            target.push_back(s);
        } else {
            kept.push_back(s);
        }
    }
    m_surfaces = std::move(kept);
    m_revealed = std::min(m_revealed, m_surfaces.size());
    setPosition(m_x, m_y);
}

void CCardSurfaceGroup::clear()
{
    m_revealed = 0;
    for (CCardSurface& s : m_surfaces) {
        s.setVisible(false);
        s.lower();
        // Returned after hiding and lowering, so the deck holds cards ready for the next deal,
        // with their panels still attached.
        if (m_deck)
            m_deck->push_back(s);
    }
    m_surfaces.clear();
    if (m_label && m_dialog) {
        m_label->SetVisible(false);
        m_dialog->RemoveControl(m_labelId);
    }
    // Makes the next showCount() create a new label instead of using the removed one.
    m_label = nullptr;
}

}
