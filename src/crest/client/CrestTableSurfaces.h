#pragma once
// The card groups of the Crest table on one deck of 18 surfaces: 0 the own
// hand, 1 and 2 the previous and next seats' hands (face-down stacks with a
// count, fanned face up once a shown call or the end of a deal opens them),
// 3 to 5 what each of them played last, 6 the cast-off pile. Positions are
// the table's: 0 own (bottom), 1 previous (left), 2 next (right).

#include "cardgame/client/CCardSurfaceGroup.h"
#include "crest/rules/CrestGameState.h"

#include <array>
#include <vector>

class CuDialog;

namespace crest {

class CrestTableSurfaces {
public:
    static constexpr size_t kGroups = 7;
    static constexpr size_t kCastOffGroup = 6;
    static constexpr uint32_t kDeckSize = 18;
    static constexpr uint32_t kPerHand = 6;

    CrestTableSurfaces();

    // Face image of a card: jokers 100 and 101, value + 20 x suit, 102 the back
    // (also for a card the player may not see).
    static uint32_t faceId(const CCard& card);
    static std::vector<cardgame::SurfaceCard> surfaceCards(const CardList& cards);

    void init(CuDialog* dialog, int32_t labelIdBase);
    void gatherDeck();
    // Every group emptied; six backs to each of the three hands.
    void resetAll();
    // The hand group of a position shows these cards face up.
    void setSeatCards(uint32_t position, const CardList& cards);
    bool facesShown(uint32_t position) const { return position < 3 && m_shown[position]; }
    void hideFaces(uint32_t position)
    {
        if (position < 3)
            m_shown[position] = false;
    }
    // The cards leave the position's hand for its played group.
    void playCards(uint32_t position, const CardList& cards);
    // The cards leave the position's hand for the cast-off pile.
    void castOff(uint32_t position, const CardList& cards);
    // Rebuilds every group from a state; seats: own, previous, next (indices).
    void restore(const CrestGameState& state, int32_t own, int32_t previous, int32_t next);

    cardgame::CCardSurfaceGroup& group(size_t i) { return m_groups[i]; }
    std::vector<cardgame::CCardSurface>& deck() { return m_deck; }

private:
    // Takes the position's hand sprites for the listed cards into out.
    void takeFromHand(uint32_t position, const CardList& cards, std::vector<cardgame::CCardSurface>& out);
    void take(cardgame::CCardSurfaceGroup& g, uint32_t mode, size_t n);
    void faceUp(cardgame::CCardSurfaceGroup& g, const CardList& cards);

    std::array<cardgame::CCardSurfaceGroup, kGroups> m_groups;
    std::array<bool, 3> m_shown{};
    CuDialog* m_dialog = nullptr;
    std::vector<cardgame::CCardSurface> m_deck;
};

// The Crest client's framework settings.
inline constexpr cardgame::CardGameParams kCrestParams{.chatTitle = u"冠徽聊天"};

}
