/*
 * Lends small card sprites from one pool to eight piles and takes them back. init fills the pool
 * and hands its address to the piles, show moves sprites from the pool into a pile, and clear
 * returns them hidden. Since the piles keep a pointer to the pool inside the table, the table must
 * stay at one address while they are in use.
 */
#include "pig/client/CardPileTable.h"

#include "pig/client/PigParams.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuStatic.h"

#include <string>

namespace pig {

uint32_t CCardPile::suitTexture(uint32_t suit)
{
    switch (suit) {
    case kSpades: return 63;
    case kHearts: return 66;
    case kDiamonds: return 65;
    default: return 64;
    }
}

std::u16string CCardPile::valueText(uint32_t value)
{
    switch (value) {
    case kJack: return u"J";
    case kQueen: return u"Q";
    case kKing: return u"K";
    case kAce: return u"A";
    case 15: return u"2";
    default: break;
    }
    // Values above 10 that have no case get no text; the rest are written as digits, so 7 gives
    // "7".
    if (value > 10)
        return u"";
    std::string d = std::to_string(value);
    return std::u16string(d.begin(), d.end());
}

void CCardPile::setPosition(int32_t x, int32_t y)
{
    m_x = x, m_y = y;
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        SmallCard& s = m_sprites[i];
        // At x = 100 the third card, i = 2, stands at 126.
        int32_t sx = x + 13 * static_cast<int32_t>(i);
        s.face.setPosition(static_cast<uint32_t>(sx), static_cast<uint32_t>(y));
        if (s.label)
            s.label->SetLocation(sx, y);
    }
}

void CCardPile::clear()
{
    for (SmallCard& s : m_sprites) {
        s.face.setVisible(false);
        if (s.label)
            s.label->SetVisible(false);
        if (m_pool)
            m_pool->push_back(s);
    }
    m_sprites.clear();
    m_cards.clear();
}

void CCardPile::show(const CardList& cards)
{
    if (!m_pool)
        return;
    // With 3 sprites left and 5 cards, only the first 3 are shown, and only those enter m_cards.
    size_t k = std::min<size_t>(cards.count(), m_pool->size());
    for (size_t i = 0; i < k; ++i) {
        SmallCard s = (*m_pool)[i];
        const CCard& c = cards[i];
        s.face.card = {c.value, c.suit};
        s.face.setSize(13, 22);
        s.face.setTexture(suitTexture(c.suit));
        s.face.setVisible(true);
        if (s.label) {
            s.label->SetText(valueText(c.value));
            bool red = c.suit == kHearts || c.suit == kDiamonds;
            s.label->SetTextStyle(10, red ? 0xFFFF0000 : 0xFF000000, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            s.label->SetVisible(true);
        }
        m_sprites.push_back(s);
        m_cards.add(c);
    }
    // The front is erased only after the loop, which reads the pool by index; m_sprites holds its
    // own copies.
    m_pool->erase(m_pool->begin(), m_pool->begin() + static_cast<long>(k));
    setPosition(m_x, m_y);
}

void CardPileTable::init(CuDialog* dialog)
{
    m_dialog = dialog;
    if (dialog) {
        dialog->SetTexture(63, u"/LittleCards/black.dds");
        dialog->SetTexture(66, u"/LittleCards/heart.dds");
        dialog->SetTexture(64, u"/LittleCards/flower.dds");
        dialog->SetTexture(65, u"/LittleCards/square.dds");
        dialog->SetTexture(71, u"/SmallCards/cardBack.dds");
    }
    m_pool.clear();
    for (size_t i = 0; i < kPoolSize; ++i) {
        SmallCard s{cardgame::CCardSurface(&kSmallCardParams)};
        s.face.setSize(13, 22);
        s.labelId = static_cast<int32_t>(cardgame::CCardSurface::takeControlId());
        m_pool.push_back(s);
    }
    for (CCardPile& p : m_piles)
        p.setPool(&m_pool);
    // The label controls are made in this call; the loop above only took their ids.
    reset();
}

void CardPileTable::reset()
{
    // Piles give their sprites back first, because the loop below renews controls only for sprites
    // in the pool.
    for (CCardPile& p : m_piles)
        p.clear();
    for (SmallCard& s : m_pool) {
        s.face.showBack();
        if (!m_dialog)
            continue;
        // New controls, so the small cards lie over what was added since.
        m_dialog->RemoveControl(static_cast<int32_t>(s.face.controlId));
        m_dialog->RemoveControl(s.labelId);
        s.face.attach(m_dialog);
        s.face.setVisible(false);
        // The old label was removed above, so its pointer must not survive.
        s.label = nullptr;
        m_dialog->AddStatic(s.labelId, u"", 0, 0, 13, 22, false, &s.label);
        if (s.label)
            s.label->SetVisible(false);
    }
    for (CCardPile& p : m_piles)
        p.attach(m_dialog);
}

}
