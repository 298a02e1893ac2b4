#pragma once
// Pig with two decks: 104 cards, 26 to a seat; a lead is one card or two
// identical cards, answered with as many. Every scoring card is held back from
// the first trick of its suit while its holder has other cards of that suit,
// shown or not; scores are four times those of one deck and the transformers
// multiply them.

#include "pig/rules/CGameAL.h"

namespace pig {

class CGameAL2 : public CGameAL {
public:
    CGameAL2();

    void deal(std::mt19937& rng) override;
    bool checkPlay(uint32_t user, const CardList& cards) const override;
    uint32_t trickWinner() const override;
    int64_t relativeScore(int seat) const override;
    void suggestCard(uint32_t user, CardList& out) const override;
    bool hasShowPhase() const override { return false; }

    void buildDeck();
    // Whether the play's first card is a scoring card held back from the
    // first trick of its suit. cards must be sorted by suit.
    bool breaksShowRule(uint32_t user, const CardList& cards) const;

    std::array<CCard, 104> deck2;
};

}
