#pragma once
// The card rows of a three-seat table and the deck of free surfaces: row 0
// the own hand (fanned), rows 1 and 2 the other hands (face-down piles with
// a count), rows 3 to 5 the cards each position played last. Positions are
// the table view's: 0 own seat, 1 left, 2 right.
//
// The face textures are the landlord set; another game overrides
// loadCardTextures() and cardTextureId().

#include "cardgame/client/CCardSurfaceGroup.h"

#include <array>
#include <vector>

namespace cardgame {

class CardTableSurfaces {
public:
    static constexpr size_t kRows = 6;
    static constexpr uint32_t kDeckSize = 54;
    static constexpr uint32_t kDealtPerHand = 17;

    explicit CardTableSurfaces(const CardGameParams* params = &kLordParams);
    virtual ~CardTableSurfaces() = default;

    virtual void loadCardTextures();
    // The card faces every card table shows, as dialog textures 23..95 and 100..102.
    static void registerFaces(CuDialog* dialog);
    virtual uint32_t cardTextureId(const SurfaceCard& card) const;

    void init(CuDialog* dialog, int32_t firstLabelId);
    void gatherDeck();
    void resetAll();
    void setSeatCards(uint32_t position, const std::vector<SurfaceCard>& cards);
    void playCards(uint32_t position, const std::vector<SurfaceCard>& cards);
    // The deck's last surfaces go to the landlord's row; hand: the own sorted
    // hand when position is 0.
    void addBottomCards(uint32_t position, const std::vector<SurfaceCard>* hand);
    // After a reconnect: the own hand face up, the others' counts face down,
    // the last play face up in its row (lastPosition 0..2, or none).
    void restore(const std::vector<SurfaceCard>& ownHand, uint32_t leftCount, uint32_t rightCount,
                 int32_t lastPosition, const std::vector<SurfaceCard>& lastPlay);

    CCardSurfaceGroup& row(size_t i) { return m_rows[i]; }
    std::vector<CCardSurface>& deck() { return m_deck; }

private:
    void faceUp(CCardSurfaceGroup& group, size_t first, const std::vector<SurfaceCard>& cards);

    const CardGameParams* m_params;
    std::array<CCardSurfaceGroup, kRows> m_rows;
    CuDialog* m_dialog = nullptr;
    std::vector<CCardSurface> m_deck;
};

}
