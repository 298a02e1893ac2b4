/*
 * Paints playing cards onto canvases: faces with rank and suit, the two jokers and a patterned
 * back. Faces and jokers start from the same blank card and add their marks in painting order,
 * later shapes covering earlier ones. Suit marks are built from discs, triangles and a rectangle
 * scaled to a given box, so one routine serves both the small and the large mark. Nothing is kept
 * between calls; each picture is returned as a new canvas.
 */
#include "CardArt.h"

#include "platform/ui/GfxTextLayout.h"

#include <algorithm>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

// The white card with its grey edge; the corners outside the rounding stay clear.
ImageCanvas blankCard()
{
    ImageCanvas card(kCardWidth, kCardHeight, 0);
    card.roundBox({0, 0, kCardWidth, kCardHeight}, 7, 0xFF8C8C8C);
    // The white box is inset by one pixel and its radius is one smaller, which leaves an even grey
    // edge around the corners. It must be painted second, or the grey would cover it.
    card.roundBox({1, 1, kCardWidth - 1, kCardHeight - 1}, 6, kCardWhite);
    return card;
}

}

// Values run from 3 to 15 with the 2 on top: 11 gives "J", 14 gives "A" and 15 gives "2". The
// range check guards the table index, and other values give an empty text.
std::string rankText(uint32_t value)
{
    static const char* kRanks[] = {"3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A", "2"};
    return value >= 3 && value <= 15 ? kRanks[value - 3] : "";
}

Color suitColor(uint32_t suit) { return suit == 1 || suit == 4 ? kRed : kBlack; }

// The shapes are given in a unit square scaled by the box's shorter side from its top left corner.
// A box 40 wide and 60 high at (10, 20) has s = 40, so X(0.5) is 30 and the lower 20 pixels stay
// free. An unknown suit draws nothing.
void drawSuit(ImageCanvas& c, uint32_t suit, const Rect& box, Color color)
{
    const float x = static_cast<float>(box.left), y = static_cast<float>(box.top);
    const float s = static_cast<float>(std::min(box.width(), box.height()));
    auto X = [&](float u) { return x + u * s; };
    auto Y = [&](float v) { return y + v * s; };
    switch (suit) {
    case 1: // hearts: two lobes over a point
        c.disc(X(0.29f), Y(0.33f), 0.26f * s, color);
        c.disc(X(0.71f), Y(0.33f), 0.26f * s, color);
        c.triangle(X(0.04f), Y(0.42f), X(0.96f), Y(0.42f), X(0.5f), Y(0.96f), color);
        break;
    case 2: // spades: a point over two lobes, on a stem
        c.triangle(X(0.5f), Y(0.03f), X(0.04f), Y(0.56f), X(0.96f), Y(0.56f), color);
        c.disc(X(0.29f), Y(0.6f), 0.24f * s, color);
        c.disc(X(0.71f), Y(0.6f), 0.24f * s, color);
        c.triangle(X(0.5f), Y(0.6f), X(0.3f), Y(0.98f), X(0.7f), Y(0.98f), color);
        break;
    case 3: // clubs: three leaves on a stem
        c.disc(X(0.5f), Y(0.27f), 0.22f * s, color);
        c.disc(X(0.25f), Y(0.58f), 0.22f * s, color);
        c.disc(X(0.75f), Y(0.58f), 0.22f * s, color);
        // Closes the gap between the leaves: the point (0.5, 0.5) lies 0.23 from the top leaf's
        // centre and about 0.26 from the others, beyond their radius of 0.22.
        c.fill({static_cast<int32_t>(X(0.45f)), static_cast<int32_t>(Y(0.4f)), static_cast<int32_t>(X(0.55f)),
                static_cast<int32_t>(Y(0.7f))},
               color);
        c.triangle(X(0.5f), Y(0.55f), X(0.3f), Y(0.98f), X(0.7f), Y(0.98f), color);
        break;
    case 4: // diamonds
        c.triangle(X(0.5f), Y(0.02f), X(0.1f), Y(0.5f), X(0.9f), Y(0.5f), color);
        c.triangle(X(0.1f), Y(0.5f), X(0.9f), Y(0.5f), X(0.5f), Y(0.98f), color);
        break;
    default:
        break;
    }
}

ImageCanvas cardFace(uint32_t value, uint32_t suit)
{
    ImageCanvas card = blankCard();
    const Color color = suitColor(suit);
    const std::string rank = rankText(value);
    // Two digits need a narrower face to stay inside the strip.
    card.text(kRankBox, rank, kCentred, color, rank.size() > 1 ? 15 : 24, true);
    drawSuit(card, suit, kSmallSuitBox, color);
    // J, Q and K only; the ace (14) and the 2 (15) take the plain branch.
    if (value >= 11 && value <= 13) {
        // Court cards: the large mark in a frame, with the letter over it.
        card.frame({22, 12, 76, 102}, color, 2);
        // Drawn translucent and before the letter, so that the letter stays readable on top.
        drawSuit(card, suit, kLargeSuitBox, withAlpha(color, 90));
        card.text({22, 40, 76, 84}, rank, kCentred, color, 40, true);
    } else {
        drawSuit(card, suit, kLargeSuitBox, color);
    }
    // The rank again, upright, in the lower right corner.
    card.text({kCardWidth - 22, kCardHeight - 30, kCardWidth - 3, kCardHeight - 6}, rank, kCentred, color,
              rank.size() > 1 ? 15 : 24, true);
    return card;
}

ImageCanvas jokerFace(bool big)
{
    ImageCanvas card = blankCard();
    const Color color = big ? kRed : kBlack;
    // "JOKER" down the left-hand strip, one letter under the other.
    const char* letters[] = {"J", "O", "K", "E", "R"};
    for (int i = 0; i < 5; ++i)
        card.text({2, 4 + i * 15, 20, 19 + i * 15}, letters[i], kCentred, color, 15, true);
    // A star above the name.
    const float cx = 50, cy = 40, r = 17;
    // Three overlapping triangles form a five-pointed star of radius r. The factors 0.95 and 0.31
    // are the cosine and sine of 18 degrees, 0.59 and 0.81 the sine and cosine of 36. As y grows
    // downwards, cy - r = 23 is the top tip.
    card.triangle(cx, cy - r, cx - r * 0.59f, cy + r * 0.81f, cx + r * 0.95f, cy - r * 0.31f, color);
    card.triangle(cx, cy - r, cx + r * 0.59f, cy + r * 0.81f, cx - r * 0.95f, cy - r * 0.31f, color);
    card.triangle(cx - r * 0.95f, cy - r * 0.31f, cx + r * 0.95f, cy - r * 0.31f, cx, cy + r * 0.45f, color);
    card.text({22, 62, 84, 96}, big ? "大王" : "小王", kCentred, color, 26, true);
    return card;
}

ImageCanvas cardBack(int32_t width, int32_t height)
{
    ImageCanvas card(width, height, 0);
    card.roundBox({0, 0, width, height}, 7, 0xFF8C8C8C);
    card.roundBox({1, 1, width - 1, height - 1}, 6, kCardWhite);
    card.roundBox({5, 5, width - 5, height - 5}, 4, 0xFF2C5AA0);
    // A lattice of small diamonds.
    auto diamond = [&card](float x, float y) {
        card.triangle(x, y - 3.5f, x - 3.5f, y, x + 3.5f, y, 0xFF6F93CF);
        card.triangle(x - 3.5f, y, x + 3.5f, y, x, y + 3.5f, 0xFF6F93CF);
    };
    // Odd rows are shifted by half a step: y = 10 starts at x = 15, y = 20 at x = 10. With a width
    // or height of 20 or less no diamond is drawn.
    for (int32_t y = 10; y < height - 10; y += 10)
        for (int32_t x = 10 + (y / 10 % 2) * 5; x < width - 10; x += 10)
            diamond(static_cast<float>(x), static_cast<float>(y));
    // Drawn last because the outer diamonds reach across it: one centred at x = 10 extends to 6.5.
    card.frame({8, 8, width - 8, height - 8}, 0xFFF0F0F0, 1);
    return card;
}

}
