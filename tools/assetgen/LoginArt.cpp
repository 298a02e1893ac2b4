/*
 * Draws the login window's pictures and stores them as DDS under paths that loginBitmapPath
 * derives from their numeric ids. Each button is a strip of four equal frames side by side,
 * painted from one row of kStrips; the other two pictures, background and outline, are as large as
 * the window. The hover and pressed colours are computed with shade, so a row needs just one face
 * colour.
 */
#include "LoginArt.h"

#include "ImageCanvas.h"

#include "atrium/app/LoginBitmapPath.h"
#include "platform/ui/GfxTextLayout.h"

#include <string>

namespace assetgen {

namespace {

constexpr uint32_t kCentred = platform::gfx::kDtCenter | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine;

struct Strip {
    uint32_t id;
    int32_t width, height;
    const char* label;
    Color face;
};

// One picture per state; the ids and sizes are the login window's.
const Strip kStrips[] = {
    {203, 88, 28, "登  录", 0xFF2A7AC8},
    {206, 68, 21, "密码保护", 0xFF5A7A9A},
    {207, 72, 19, "免费注册", 0xFF3A9A4A},
    {209, 72, 19, "删除帐号", 0xFFB0603A},
    {210, 17, 17, "×", 0xFFC04040},
};

// Adds delta to red, green and blue, holding each within 0 to 255 so that none spills into its
// neighbour, and makes the result opaque. A blue of C8, 200, becomes 240 in the hover frame, and
// the 24 more for the top of its box stop at 255.
Color shade(Color c, int delta)
{
    auto channel = [&](int shift) {
        int v = int((c >> shift) & 0xFF) + delta;
        return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    };
    return 0xFF000000 | channel(16) | channel(8) | channel(0);
}

ImageCanvas buttonStrip(const Strip& s)
{
    ImageCanvas c(s.width * 4, s.height, 0x00000000); // rounded corners show the form behind
    // normal, hover (lighter), pressed (darker, text one pixel down), disabled (grey)
    const Color faces[4] = {s.face, shade(s.face, 40), shade(s.face, -40), 0xFFA8A8A8};
    const Color texts[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFF0F0F0, 0xFFE0E0E0};
    // Lower buttons take their height less six: 21 gives 15 and 17 gives 11, while 28 gets the
    // fixed 16.
    const int32_t textHeight = s.height >= 24 ? 16 : s.height - 6;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t x = i * s.width;
        c.roundBox({x, 0, x + s.width, s.height}, s.height / 4, shade(faces[i], 24), faces[i]);
        c.frame({x, 0, x + s.width, s.height}, shade(faces[i], -60));
        const int32_t down = i == 2 ? 1 : 0;
        c.text({x, down, x + s.width, s.height + down}, s.label, kCentred, texts[i], textHeight, true);
    }
    return c;
}

ImageCanvas background()
{
    ImageCanvas c(kLoginWidth, kLoginHeight, kLoginFormFace);
    // The title band above the page, the form below it.
    c.verticalGradient({0, 0, kLoginWidth, 22}, shade(kLoginBandTop, 40), kLoginBandTop);
    c.text({8, 0, 400, 22}, "Orvane社区登录", platform::gfx::kDtLeft | platform::gfx::kDtVCenter | platform::gfx::kDtSingleLine,
           0xFFFFFFFF, 14, true);
    c.fill({0, 22, kLoginWidth, 336}, 0xFFFFFFFF);
    c.verticalGradient({0, 336, kLoginWidth, kLoginHeight}, kLoginFormFace, shade(kLoginFormFace, -24));
    // Replaces the first row of the gradient, so it has to be drawn after it.
    c.fill({0, 336, kLoginWidth, 337}, shade(kLoginBandTop, 60));
    // Drawn last, so the border lies over the band, the page and the form.
    c.frame({0, 0, kLoginWidth, kLoginHeight}, kLoginBandTop);
    return c;
}

// White outside a box with rounded corners: the part cut away.
ImageCanvas outline()
{
    ImageCanvas c(kLoginWidth, kLoginHeight, 0xFFFFFFFF);
    // Opaque black replaces the white inside. Pixels the rounded corners cover only in part come
    // out grey.
    c.roundBox({0, 0, kLoginWidth, kLoginHeight}, 8, 0xFF000000);
    return c;
}

void put(platform::storage::CompoundWriter& package, uint32_t id, const ImageCanvas& image)
{
    package.addStream(atriumart::loginBitmapPath(id), image.toDds());
}

}

void addLoginArt(platform::storage::CompoundWriter& package)
{
    for (const Strip& s : kStrips)
        put(package, s.id, buttonStrip(s));
    put(package, 311, background());
    put(package, 310, outline());
}

}
