// Card rows on a headless dialog: the click box, overlapping cards, drag
// selection in the sense of the first click, piles with their count, the
// deal from the deck and clearing back into it.
#include "cardgame/client/CardTableSurfaces.h"

#include "platform/gfx/DeviceFactory.h"
#include "platform/window/Window.h"
#include "toolkit/CuD3dView.h"
#include "ui/controls/CuDialog.h"
#include "ui/controls/CuDlgResourceManager.h"
#include "ui/controls/CuStatic.h"

#include <gtest/gtest.h>

using namespace cardgame;

namespace {

class CardRows : public testing::Test {
protected:
    void SetUp() override
    {
        platform::gfx::setBackend(platform::gfx::Backend::Null);
        ASSERT_TRUE(top.createTopLevel("t", {0, 0, 1024, 768}, platform::window::StyleHeadless));
        ASSERT_NE(view.create(top, {0, 0, 1024, 768}), 0u);
        manager.OnD3D9CreateDevice(view.device().get());
        dialog.Init(&manager);
        table.init(&dialog, 46);
    }
    void TearDown() override
    {
        manager.OnD3D9LostDevice();
        manager.OnD3D9DestroyDevice();
        view.destroy();
        top.destroy();
    }
    // A fanned row of n cards 3, 4, 5 ... of hearts at (100, 300).
    CCardSurfaceGroup& fan(size_t n)
    {
        CCardSurfaceGroup& g = table.row(0);
        g.setDialog(&dialog);
        g.takeFromDeck(table.deck(), static_cast<uint32_t>(n));
        table.deck().erase(table.deck().begin(), table.deck().begin() + static_cast<long>(n));
        std::vector<SurfaceCard> cards;
        for (uint32_t i = 0; i < n; ++i)
            cards.push_back({3 + i, 1});
        table.setSeatCards(0, cards);
        g.setPosition(100, 300);
        return g;
    }

    platform::window::Window top;
    CuD3dView view;
    CuDlgResourceManager manager;
    CuDialog dialog;
    CardTableSurfaces table;
};

TEST_F(CardRows, TheClickBoxIsOnePixelWiderAndTallerThanTheCard)
{
    CCardSurface s;
    s.setPosition(10, 20);
    EXPECT_TRUE(s.hitTest(10 + 87, 20 + 114));
    EXPECT_FALSE(s.hitTest(10 + 88, 20));
    EXPECT_FALSE(s.hitTest(10, 20 + 115));
    EXPECT_FALSE(s.hitTest(9, 20));
}

TEST_F(CardRows, AClickWhereCardsOverlapTakesTheUpperCard)
{
    CCardSurfaceGroup& g = fan(5);
    CCardSurface* hit = g.toggleAt(125, 310); // inside cards 0 and 1
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->card.value, 4u);
    EXPECT_TRUE(g.at(1)->isRaised());
    EXPECT_EQ(g.at(1)->y, 280u);
}

TEST_F(CardRows, DragFollowsTheSenseOfTheFirstClick)
{
    CCardSurfaceGroup& g = fan(6);
    g.at(1)->raise();
    g.setPosition(100, 300);
    // Press on the raised card lowers it, and the drag lowers the range.
    g.toggleAt(125, 290);
    g.at(2)->raise(), g.at(3)->raise();
    g.toggleRange(125, 310, 185, 310);
    for (size_t i = 1; i <= 4; ++i)
        EXPECT_FALSE(g.at(i)->isRaised()) << i;
    // Press on a lowered card raises it, and dragging right to left raises the range.
    g.toggleAt(205, 310);
    g.toggleRange(205, 310, 145, 310);
    for (size_t i = 2; i <= 5; ++i)
        EXPECT_TRUE(g.at(i)->isRaised()) << i;
    EXPECT_FALSE(g.at(1)->isRaised());
    std::vector<SurfaceCard> raised;
    struct Out {
        std::vector<SurfaceCard>* v;
        void add(uint32_t value, uint32_t suit) { v->push_back({value, suit}); }
    } out{&raised};
    g.getRaisedCards(out);
    EXPECT_EQ(raised.size(), 4u);
    EXPECT_EQ(raised.front().value, 5u);
}

TEST_F(CardRows, APileShowsItsCountOnItsLastCardTwoPixelsApart)
{
    table.resetAll();
    CCardSurfaceGroup& pile = table.row(1);
    pile.setPosition(219, 69);
    EXPECT_EQ(pile.size(), 17u);
    EXPECT_EQ(pile.width(), 87u);
    EXPECT_EQ(pile.at(16)->y, 69u + 2 * 16);
    while (!pile.allRevealed())
        pile.revealNext();
    CuStatic* label = dialog.GetStatic(46);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"17");
    std::vector<CCardSurface> played;
    pile.moveCardsTo(3, played);
    EXPECT_EQ(label->GetText(), u"14");
    EXPECT_EQ(table.deck().size(), 3u);
    pile.clear();
    EXPECT_EQ(dialog.GetStatic(46), nullptr); // the count label left the dialog
    EXPECT_EQ(table.deck().size(), 3u + 14u); // the cards went back to the deck
}

TEST_F(CardRows, DealingBacksNeedsMoreThanAHandInTheDeck)
{
    CCardSurfaceGroup g;
    std::vector<CCardSurface> deck(17);
    g.setDeck(&deck);
    g.dealBacks(&dialog, CCardSurfaceGroup::Stacked, 17);
    EXPECT_EQ(g.size(), 0u);
    deck.resize(18);
    g.dealBacks(&dialog, CCardSurfaceGroup::Stacked, 17);
    EXPECT_EQ(g.size(), 17u);
    EXPECT_EQ(deck.size(), 1u);
    g.dealBacks(&dialog, CCardSurfaceGroup::Stacked, 17); // not empty: nothing
    EXPECT_EQ(g.size(), 17u);
}

TEST_F(CardRows, CardTexturesFollowValueAndSuitAndHiddenCardsShowTheBack)
{
    EXPECT_EQ(table.cardTextureId({3, 1}), 23u);
    EXPECT_EQ(table.cardTextureId({15, 4}), 95u);
    EXPECT_EQ(table.cardTextureId({16, 2}), 100u);
    EXPECT_EQ(table.cardTextureId({17, 1}), 101u);
    EXPECT_EQ(table.cardTextureId({0, 1}), 102u);
}

}
