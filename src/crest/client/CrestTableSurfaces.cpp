/*
 * Moves the eighteen card surfaces of the table between one deck and seven groups. init builds the
 * deck and must run first; gatherDeck then clears the table, and resetAll deals backs or restore
 * lays out a given state. During play, cards leave a hand through takeFromHand and land in a
 * played group or the cast-off pile. m_shown records which hands have known faces, which decides
 * whether cards leave by identity or merely by number.
 */
#include "crest/client/CrestTableSurfaces.h"

#include "cardgame/client/CardTableSurfaces.h"
#include "ui/controls/CuDialog.h"

namespace crest {

using cardgame::CCardSurface;
using cardgame::CCardSurfaceGroup;

CrestTableSurfaces::CrestTableSurfaces()
    : m_groups{CCardSurfaceGroup(&kCrestParams), CCardSurfaceGroup(&kCrestParams), CCardSurfaceGroup(&kCrestParams),
               CCardSurfaceGroup(&kCrestParams), CCardSurfaceGroup(&kCrestParams), CCardSurfaceGroup(&kCrestParams),
               CCardSurfaceGroup(&kCrestParams)}
{
}

// The jokers return first, so their suit is never looked at. Any other card outside suits 1 to 4
// or values 3 to kTwo gets the back. Suits lie 20 apart: value 5 of suit 3 gives 5 + 60 = 65.
uint32_t CrestTableSurfaces::faceId(const CCard& c)
{
    if (c.value == kSmallJoker)
        return 100;
    if (c.value == kBigJoker)
        return 101;
    if (c.value < 3 || c.value > kTwo || c.suit < 1 || c.suit > 4)
        return kCrestParams.backTexture;
    return c.value + 20 * c.suit;
}

std::vector<cardgame::SurfaceCard> CrestTableSurfaces::surfaceCards(const CardList& cards)
{
    std::vector<cardgame::SurfaceCard> out;
    for (const CCard& c : cards)
        out.push_back({c.value, c.suit});
    return out;
}

void CrestTableSurfaces::init(CuDialog* dialog, int32_t labelIdBase)
{
    m_dialog = dialog;
    cardgame::CardTableSurfaces::registerFaces(dialog);
    m_deck.clear();
    for (uint32_t i = 0; i < kDeckSize; ++i) {
        CCardSurface s(&kCrestParams);
        s.setSize(kCrestParams.cardWidth, kCrestParams.cardHeight);
        if (dialog) {
            s.attach(dialog);
            s.setVisible(false);
        }
        m_deck.push_back(s);
    }
    m_groups[kCastOffGroup].setDeck(&m_deck);
    for (size_t g = 0; g < kCastOffGroup; ++g)
        m_groups[g].setDeck(&m_deck);
    m_groups[1].setLabelId(labelIdBase);
    m_groups[2].setLabelId(labelIdBase + 1);
}

void CrestTableSurfaces::gatherDeck()
{
    // The groups are emptied first, because the loop after this one resets only surfaces that are
    // in m_deck.
    for (CCardSurfaceGroup& g : m_groups)
        g.clear();
    for (CCardSurface& s : m_deck) {
        s.showBack();
        if (m_dialog) {
            // Removed before attach, while controlId still names the old control.
            m_dialog->RemoveControl(static_cast<int32_t>(s.controlId));
            s.attach(m_dialog);
            s.setVisible(false);
        }
    }
    m_shown = {};
}

void CrestTableSurfaces::resetAll()
{
    gatherDeck();
    // Three hands of six use up the whole deck, so the other groups get only the dialog.
    m_groups[1].dealAllBacks(m_dialog, CCardSurfaceGroup::Stacked, kPerHand);
    m_groups[0].dealAllBacks(m_dialog, CCardSurfaceGroup::Fanned, kPerHand);
    m_groups[2].dealAllBacks(m_dialog, CCardSurfaceGroup::Stacked, kPerHand);
    for (size_t g = 3; g < kGroups; ++g)
        m_groups[g].setDialog(m_dialog);
}

void CrestTableSurfaces::faceUp(CCardSurfaceGroup& g, const CardList& cards)
{
    for (uint32_t i = 0; i < cards.count(); ++i) {
        CCardSurface* s = g.at(i);
        if (!s)
            break;
        s->card = {cards[i].value, cards[i].suit};
        s->setTexture(faceId(cards[i]));
    }
}

void CrestTableSurfaces::setSeatCards(uint32_t position, const CardList& cards)
{
    if (position > 2)
        return;
    m_shown[position] = true;
    faceUp(m_groups[position], cards);
}

// The position must be 0 to 2, as the callers check, and out must come in empty, since it is
// relabelled from index 0. A hand with known faces gives up the very cards listed; a hand of backs
// just gives up that many surfaces.
void CrestTableSurfaces::takeFromHand(uint32_t position, const CardList& cards, std::vector<CCardSurface>& out)
{
    CCardSurfaceGroup& hand = m_groups[position];
    if (m_shown[position])
        hand.removeCards(surfaceCards(cards), out);
    else
        hand.moveCardsTo(cards.count(), out);
    // Surface i becomes listed card i on both paths, so a back turns into the card played. The
    // double bound covers a hand that gave fewer surfaces than cards.
    for (size_t i = 0; i < out.size() && i < cards.count(); ++i) {
        out[i].card = {cards[i].value, cards[i].suit};
        out[i].setTexture(faceId(cards[i]));
    }
}

void CrestTableSurfaces::playCards(uint32_t position, const CardList& cards)
{
    if (position > 2)
        return;
    std::vector<CCardSurface> played;
    takeFromHand(position, cards, played);
    m_groups[3 + position].takeFromDeck(played, static_cast<uint32_t>(-1));
}

void CrestTableSurfaces::castOff(uint32_t position, const CardList& cards)
{
    if (position > 2)
        return;
    std::vector<CCardSurface> taken;
    takeFromHand(position, cards, taken);
    m_groups[kCastOffGroup].takeFromDeck(taken, static_cast<uint32_t>(-1));
}

void CrestTableSurfaces::take(CCardSurfaceGroup& g, uint32_t mode, size_t n)
{
    g.setDialog(m_dialog);
    g.setMode(mode);
    // Clamped so that the erase cannot run past the end: with 2 surfaces left, a request for 6
    // takes 2.
    n = std::min(n, m_deck.size());
    g.takeFromDeck(m_deck, static_cast<uint32_t>(n));
    m_deck.erase(m_deck.begin(), m_deck.begin() + static_cast<long>(n));
}

void CrestTableSurfaces::restore(const CrestGameState& state, int32_t own, int32_t previous, int32_t next)
{
    gatherDeck();
    const int32_t seats[3] = {own, previous, next};
    for (uint32_t p = 0; p < 3; ++p) {
        if (seats[p] < 0)
            continue;
        const SeatHand& seat = state.seats[static_cast<size_t>(seats[p])];
        bool open = p == 0 || seat.call == kCallTan || seat.call == kCallTanBao;
        take(m_groups[p], open ? CCardSurfaceGroup::Fanned : CCardSurfaceGroup::Stacked, seat.hand.count());
        // A single hidden card keeps the whole hand as backs with m_shown false, so later plays
        // from it go by count.
        if (open && !seat.hand.contains(kHiddenCard)) {
            CardList sorted;
            seat.hand.copySortedTo(sorted);
            setSeatCards(p, sorted);
        }
    }
    if (!state.castOffCards.empty()) {
        CardList sorted;
        state.castOffCards.copySortedTo(sorted);
        take(m_groups[kCastOffGroup], CCardSurfaceGroup::Fanned, sorted.count());
        faceUp(m_groups[kCastOffGroup], sorted);
    }
    // A lastPlayer of 0 is ruled out below; otherwise a negative result here could match the
    // negative index of an empty seat.
    int32_t last = state.seatOf(state.lastPlayer);
    for (uint32_t p = 0; p < 3; ++p)
        if (state.lastPlayer != 0 && last == seats[p]) {
            take(m_groups[3 + p], CCardSurfaceGroup::Fanned, state.lastPlay.count());
            faceUp(m_groups[3 + p], state.lastPlay);
        }
    // take sets the dialog only on groups it fills, and the empty ones need it too.
    for (size_t g = 3; g < kGroups; ++g)
        m_groups[g].setDialog(m_dialog);
    m_groups[1].showCount();
    m_groups[2].showCount();
}

}
