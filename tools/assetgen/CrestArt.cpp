/*
 * Draws the Crest table's own pictures with the helpers of TableArt.h and stores them in the
 * package. Static tables hold what varies between the buttons, call images and movies, and
 * addCrestTableArt walks them after writing the background and three panels. Another picture of
 * one of these kinds needs just a new row.
 */
#include "CrestArt.h"

#include "ImageCanvas.h"
#include "TableArt.h"

#include <string>

namespace assetgen {

namespace {

// Six of these faces recur in kCallImages with alpha F0 instead of FF, such as D08A1E for 宣, so a
// colour changed here must change there too if button and call image are to match.
const ButtonArt kButtons[] = {
    {"Crestres/BTN_XUAN.dds", 56, 56, "宣", 0xFFD08A1E},
    {"Crestres/BTN_TAN.dds", 56, 56, "摊", 0xFFC8501E},
    {"Crestres/BTN_TAN_BAO.dds", 56, 56, "摊报", 0xFFC83C1E},
    {"Crestres/BTN_BAO.dds", 56, 56, "报", 0xFFB0302E},
    {"Crestres/BTN_GUO.dds", 56, 56, "过", 0xFF5A6A7A},
    {"Crestres/CASTOFF_BTN.dds", 56, 56, "舍", 0xFF8A5AB0},
    {"Crestres/CHUAI_BTN.dds", 56, 56, "踹", 0xFFC8501E},
    {"Crestres/CHUAIBACK_BTN.dds", 112, 56, "反踹", 0xFFC83C1E},
    {"Crestres/PlayCard.dds", 76, 50, "出牌", 0xFFC8501E},
    {"Crestres/Prompt.dds", 76, 50, "提示", 0xFF2C78B0},
    {"Crestres/Pass.dds", 76, 50, "不出", 0xFF5A6A7A},
};

struct Tag {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
};

// A one-character label gets a 25-pixel square, a two-character one 56 by 25.
const Tag kCallImages[] = {
    {"Crestres/XUAN_IMAGE.dds", 25, 25, "宣", 0xF0D08A1E},
    {"Crestres/TAN_IMAGE.dds", 25, 25, "摊", 0xF0C8501E},
    {"Crestres/BAO_IMAGE.dds", 25, 25, "报", 0xF0B0302E},
    {"Crestres/TAN_BAO_IMAGE.dds", 56, 25, "摊报", 0xF0C83C1E},
    {"Crestres/CHUAI_IMAGE.dds", 25, 25, "踹", 0xF0C8501E},
    {"Crestres/CHUAIBACK_IMAGE.dds", 56, 25, "反踹", 0xF0C83C1E},
};

const EffectArt kEffects[] = {
    {"/flash/xuan.swf", 2500}, {"/flash/tan.swf", 2500}, {"/flash/bao.swf", 2500}, {"/flash/tan_bao.swf", 2500},
    {"/flash/GiveUp_Call_Card.swf", 2000}, {"/flash/chuai.swf", 2500}, {"/flash/chuaiback.swf", 2500},
    {"/flash/chibuzhu.swf", 3000}, {"/flash/Win1.swf", 5000}, {"/flash/Win2.swf", 5000}, {"/flash/Win3.swf", 5000},
};

}

void addCrestTableArt(platform::storage::CompoundWriter& package)
{
    // Darker toward the edges, with a faint weave; the middle keeps the felt colour.
    putImage(package, "Crestres/tableBackGround.dds", feltBackground(kCrestFelt, 6));
    // Room for four 56-pixel squares, 224 together, with 18 pixels over.
    putImage(package, "Crestres/TAN_XUAN_BAO_BACK.dds", panel(242, 62));
    putImage(package, "Crestres/CHUAI_BTN_BG.dds", panel(122, 62));
    // Room for a 112 and a 56 pixel wide button, 168 together, with 10 pixels over.
    putImage(package, "Crestres/CHUAIBACK_BTN_BG.dds", panel(178, 62));
    putButtons(package, kButtons);
    for (const Tag& t : kCallImages)
        putImage(package, t.path, tag(t.w, t.h, t.label, t.face, 0xFFFFFFFF, 16));
    putEffects(package, kEffects);
}

}
