#include "CrestArt.h"

#include "ImageCanvas.h"
#include "TableArt.h"

#include "platform/movie/MovieHost.h"

#include <algorithm>
#include <string>

namespace assetgen {

namespace {

void put(platform::storage::CompoundWriter& package, const std::string& path, const ImageCanvas& image)
{
    package.addStream(path, image.toDds());
}

ImageCanvas crestBackground()
{
    const int32_t w = 1024, h = 768;
    ImageCanvas c(w, h, kCrestFelt);
    // Darker toward the edges, with a faint weave; the middle keeps the felt colour.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const float dx = (static_cast<float>(x) - w / 2.0f) / (w / 2.0f);
            const float dy = (static_cast<float>(y) - h / 2.0f) / (h / 2.0f);
            const float shade = 1.0f - 0.35f * std::min(1.0f, dx * dx * 0.6f + dy * dy * 0.8f);
            const uint32_t weave = ((x + y) % 4 == 0) ? 6 : 0;
            const auto r = static_cast<uint32_t>(((kCrestFelt >> 16) & 0xFF) * shade) + weave;
            const auto g = static_cast<uint32_t>(((kCrestFelt >> 8) & 0xFF) * shade) + weave;
            const auto b = static_cast<uint32_t>((kCrestFelt & 0xFF) * shade) + weave;
            c.blend(x, y, 0xFF000000 | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u));
        }
    return c;
}

struct Button {
    const char* path;
    int32_t w, h;
    const char* label;
    Color face;
};

const Button kButtons[] = {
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

const Tag kCallImages[] = {
    {"Crestres/XUAN_IMAGE.dds", 25, 25, "宣", 0xF0D08A1E},
    {"Crestres/TAN_IMAGE.dds", 25, 25, "摊", 0xF0C8501E},
    {"Crestres/BAO_IMAGE.dds", 25, 25, "报", 0xF0B0302E},
    {"Crestres/TAN_BAO_IMAGE.dds", 56, 25, "摊报", 0xF0C83C1E},
    {"Crestres/CHUAI_IMAGE.dds", 25, 25, "踹", 0xF0C8501E},
    {"Crestres/CHUAIBACK_IMAGE.dds", 56, 25, "反踹", 0xF0C83C1E},
};

struct Effect {
    const char* path;
    uint32_t durationMs;
};

const Effect kEffects[] = {
    {"/flash/xuan.swf", 2500}, {"/flash/tan.swf", 2500}, {"/flash/bao.swf", 2500}, {"/flash/tan_bao.swf", 2500},
    {"/flash/GiveUp_Call_Card.swf", 2000}, {"/flash/chuai.swf", 2500}, {"/flash/chuaiback.swf", 2500},
    {"/flash/chibuzhu.swf", 3000}, {"/flash/Win1.swf", 5000}, {"/flash/Win2.swf", 5000}, {"/flash/Win3.swf", 5000},
};

}

void addCrestTableArt(platform::storage::CompoundWriter& package)
{
    put(package, "Crestres/tableBackGround.dds", crestBackground());
    put(package, "Crestres/TAN_XUAN_BAO_BACK.dds", panel(242, 62));
    put(package, "Crestres/CHUAI_BTN_BG.dds", panel(122, 62));
    put(package, "Crestres/CHUAIBACK_BTN_BG.dds", panel(178, 62));
    for (const Button& b : kButtons)
        put(package, b.path, buttonSkin(b.w, b.h, b.label, b.face));
    for (const Tag& t : kCallImages)
        put(package, t.path, tag(t.w, t.h, t.label, t.face, 0xFFFFFFFF, 16));
    for (const Effect& e : kEffects) {
        std::string d = platform::movie::MovieHost::makeDescriptor("effect", e.durationMs);
        package.addStream(e.path, std::vector<uint8_t>(d.begin(), d.end()));
    }
}

}
