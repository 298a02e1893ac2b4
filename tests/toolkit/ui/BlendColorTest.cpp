/*
 * Pins down how a control's colour moves between its states. Init fills a table of target colours,
 * Blend moves the current float colour towards one of them by elapsed time and rate, and ToArgb
 * packs the result into 32 bits. A dialog element carries one such colour for its texture and one
 * for its font; Refresh skips the fade and puts both at their hidden colour.
 */
#include "ui/controls/CuBlendColor.h"
#include "ui/controls/CuDlgElement.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CuBlendColor, InitSetsTheStateColours)
{
    CuBlendColor c;
    c.Init(0xFF102030);
    // Entries 1 and 2 do not follow the argument of Init: a translucent grey and a fully
    // transparent black.
    const uint32_t expected[CU_STATE_COUNT] = {0xFF102030, 0xC8808080, 0x00000000, 0xFF102030, 0xFF102030, 0xFF102030};
    for (uint32_t s = 0; s < CU_STATE_COUNT; ++s)
        EXPECT_EQ(c.States[s], expected[s]) << "state " << s;
    EXPECT_EQ(c.CurrentArgb(), 0u);
}

TEST(CuBlendColor, BlendMovesTowardsTheTarget)
{
    struct Row {
        const char* name;
        uint32_t state;
        float elapsed, rate;
        float expectedAlpha; // from 0 towards the target's alpha
    };
    // Target alpha is 1.0 for normal and pressed, 0xC8/255 for disabled.
    const Row rows[] = {
        {"default rate, one 50 ms frame", CU_STATE_NORMAL, 0.05f, 0.7f, float(1.0 - std::pow(0.7, 1.5))},
        {"rate 0 jumps to the target", CU_STATE_PRESSED, 0.01f, 0.0f, 1.0f},
        {"no time passed changes nothing", CU_STATE_PRESSED, 0.0f, 0.0f, 0.0f},
        {"ten seconds reach the target", CU_STATE_DISABLED, 10.0f, 0.7f, 200.0f / 255.0f},
        {"a state out of range changes nothing", 9, 1.0f, 0.7f, 0.0f},
    };
    // The exponent 1.5 is 30 per second times 0.05 s, so the first row expects 1 - 0.7^1.5, about
    // 0.414.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CuBlendColor c;
        c.Init(0xFFFFFFFF);
        c.Blend(r.state, r.elapsed, r.rate);
        EXPECT_NEAR(c.Current.a, r.expectedAlpha, 1e-5);
    }
}

TEST(CuBlendColor, PressedWithRateZeroIsExact)
{
    CuBlendColor c;
    c.Init(0xFF336699);
    c.States[CU_STATE_PRESSED] = 0xC8FFFFFF;
    // Leaves the colour part of the way to normal, so the jump has old channel values to replace.
    c.Blend(CU_STATE_NORMAL, 0.05f);
    c.Blend(CU_STATE_PRESSED, 0.001f, 0.0f);
    EXPECT_EQ(c.CurrentArgb(), 0xC8FFFFFFu);
}

TEST(CuBlendColor, ColourConversion)
{
    struct Row {
        const char* name;
        CuColorValue value;
        uint32_t argb;
    };
    const Row rows[] = {
        {"just above one is 255", {1.0000001f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFF},
        {"below zero is 0", {-0.01f, 0.0f, 0.0f, 0.0f}, 0x00000000},
        {"half rounds to nearest", {0.5f, 0.5f, 0.5f, 0.5f}, 0x80808080},
        {"channel order is a r g b", {1.0f, 0.0f, 0.2f, 0.6f}, 0x99FF0033},
    };
    // Half of 255 is 127.5 and must give 128, 0x80. Alpha 0.6 is 153, 0x99, and lands in the top
    // byte although the initialiser names it last.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CuBlendColor::ToArgb(r.value), r.argb);
    }
    CuColorValue back = CuBlendColor::FromArgb(0x99FF0033);
    EXPECT_EQ(CuBlendColor::ToArgb(back), 0x99FF0033u);
}

TEST(CuDlgElement, SettersAndRefresh)
{
    CuDlgElement e;
    CuRect rect{1, 2, 3, 4};
    e.SetTexture(2, &rect, 0xFF00FF00);
    e.SetFont(1, 0xFFFF0000, DT_LEFT);
    EXPECT_EQ(e.TextureIndex, 2);
    EXPECT_EQ(e.TextureRect, rect);
    EXPECT_EQ(e.TextureColor.States[CU_STATE_NORMAL], 0xFF00FF00u);
    EXPECT_EQ(e.FontIndex, 1u);
    EXPECT_EQ(e.TextFormat, uint32_t(DT_LEFT));
    // Makes the current colour non-zero, so that Refresh has something to replace.
    e.TextureColor.Blend(CU_STATE_NORMAL, 10.0f);
    e.TextureColor.States[CU_STATE_HIDDEN] = 0x40102030;
    e.Refresh();
    EXPECT_EQ(e.TextureColor.CurrentArgb(), 0x40102030u);
    EXPECT_EQ(e.FontColor.CurrentArgb(), 0u);
    e.SetTexture(3, nullptr);
    EXPECT_EQ(e.TextureRect, CuRect{});
}
