/*
 * Keeps what two named calls deliver and paints a fixed card that shows the name.
 */
#include "platform/movie/UserInfoMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

namespace platform::movie {

MovieValue UserInfoMovie::call(const std::string& name, const MovieArgs& args)
{
    // A call with a missing or non-string argument falls through and leaves the old value in
    // place, as does an unknown name.
    if (name == "setName" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        m_name = args[0].text.substr(0, 64);
        changed();
    } else if (name == "setPwd" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        // No changed() here, unlike for the name, because draw never shows this value.
        m_proof = args[0].text.substr(0, 128);
    }
    return {};
}

void UserInfoMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    canvas.fill({0, 0, w, h}, kGround);
    canvas.fill({0, 0, w, 48}, kBar);
    canvas.text({0, 0, w, 48}, "个人信息", gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, 0xFFFFFFFF, 22);
    canvas.text({24, 72, w - 24, 110}, "用户名：" + m_name, gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine,
                0xFF202020, 20);
    canvas.text({24, 130, w - 24, h - 24}, "头像、昵称和战绩等资料请在社区网站查看和修改。",
                gfx::kDtLeft | gfx::kDtWordBreak, 0xFF505050, 16);
}

}
