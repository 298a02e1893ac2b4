#pragma once
// A row of card surfaces: fanned (side by side) or stacked (a face-down pile
// with a count label). It lays its cards out, deals face-down cards from the
// table's deck, reveals them one by one, selects by click and drag, and moves
// cards between rows as they are played.

#include "cardgame/client/CCardSurface.h"

#include <cstddef>
#include <vector>

class CuStatic;

namespace cardgame {

class CCardSurfaceGroup {
public:
    enum Mode : uint32_t { Fanned = 0, Stacked = 1 };
    using Surfaces = std::vector<CCardSurface>;

    explicit CCardSurfaceGroup(const CardGameParams* params = &kLordParams) : m_params(params) {}

    void setDialog(CuDialog* dialog);
    void setDeck(Surfaces* deck) { m_deck = deck; }
    void setMode(uint32_t mode) { m_mode = mode; }
    uint32_t mode() const { return m_mode; }
    void setLabelId(int32_t id) { m_labelId = id; }
    void getPosition(uint32_t& x, uint32_t& y) const { x = m_x, y = m_y; }
    size_t size() const { return m_surfaces.size(); }
    CCardSurface* at(size_t i) { return i < m_surfaces.size() ? &m_surfaces[i] : nullptr; }
    Surfaces& surfaces() { return m_surfaces; }
    uint32_t width() const;

    void setPosition(uint32_t x, uint32_t y);
    void showCount();
    void revealNext();
    bool allRevealed();
    // Takes perHand face-down surfaces from the deck (when it holds more).
    void dealBacks(CuDialog* dialog, uint32_t mode, uint32_t perHand);
    // The same for a deck that holds exactly the cards of the deal: it may be emptied.
    void dealAllBacks(CuDialog* dialog, uint32_t mode, uint32_t perHand);
    // Copies up to n surfaces from the front of source (n = -1: all).
    void takeFromDeck(Surfaces& source, uint32_t n);
    void moveCardsTo(uint32_t n, Surfaces& target);
    CCardSurface* toggleAt(uint32_t px, uint32_t py);
    void toggleRange(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
    template <class List>
    void getRaisedCards(List& out) const
    {
        for (const CCardSurface& s : m_surfaces)
            if (s.isRaised())
                out.add(s.card.value, s.card.suit);
    }
    void lowerAll();
    void raiseCards(const std::vector<SurfaceCard>& cards);
    void removeCards(const std::vector<SurfaceCard>& cards, Surfaces& target);
    void moveRaisedTo(Surfaces& target);
    void clear();

private:
    void relabel();
    int lastHit(size_t from, uint32_t px, uint32_t py) const;

    const CardGameParams* m_params;
    Surfaces m_surfaces;
    uint32_t m_mode = Fanned;
    uint32_t m_x = 100, m_y = 330;
    size_t m_revealed = 0;
    CuDialog* m_dialog = nullptr;
    CuStatic* m_label = nullptr;
    int32_t m_labelId = 0;
    Surfaces* m_deck = nullptr;
    bool m_dragLowers = false;
};

}
