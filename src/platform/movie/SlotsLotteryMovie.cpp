/*
 * Runs a three-reel lottery whose number of spins comes from the minutes played. setSlotsSwfUrl
 * checks the machine file and sets the spins; the spin button starts a timed run, and advance
 * changes the faces until the time is used up. Both draw and mouse call buttons first, which lays
 * the buttons out and updates whether spinning is enabled. The other buttons' ids are the names of
 * the calls they raise.
 */
#include "platform/movie/SlotsLotteryMovie.h"

#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"

#include <algorithm>
#include <fstream>

namespace platform::movie {

namespace {

constexpr gfx::Color kText = 0xFF202020;
constexpr gfx::Color kLight = 0xFFFFFFFF;
constexpr gfx::Color kGold = 0xFFE8B830;
// Names and colours are both indexed by a reel's value, so their order must match and both need
// one entry per symbol.
const char* const kSymbolNames[SlotsLotteryMovie::kSymbols] = {"七", "铃", "星", "桃", "钻", "福"};
const gfx::Color kSymbolColours[SlotsLotteryMovie::kSymbols] = {0xFFC0392B, 0xFFD4A017, 0xFF2E86C1,
                                                                  0xFFE67E22, 0xFF8E44AD, 0xFF229954};

// A machine file is one of ours when it starts as the packages' movie descriptors do.
bool isMachineFile(const std::string& path)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    std::string first;
    // Only the start of the first line is compared, so whatever follows the marker on it does not
    // matter.
    return in && std::getline(in, first) && first.rfind("atrium-movie", 0) == 0;
}

}

// Whole division drops a started interval. The rules text in draw states the minutes per spin and
// the maximum in words, so it has to change along with these constants.
uint32_t SlotsLotteryMovie::spinsFor(uint32_t minutes) { return std::min(minutes / kMinutesPerSpin, kMaxSpins); }

MovieValue SlotsLotteryMovie::call(const std::string& name, const MovieArgs& args)
{
    if (name == "setLoginName" && !args.empty() && args[0].kind == MovieValue::Kind::String) {
        m_loginName = args[0].text.substr(0, 64);
        changed();
    } else if (name == "setSlotsSwfUrl" && args.size() >= 2) {
        changed();
        // Any argument that is not the path of a readable machine file leaves the machine off, and
        // then no spins are granted however many minutes were played.
        m_machine = args[0].kind == MovieValue::Kind::String && isMachineFile(args[0].text);
        const int64_t minutes = args[1].kind == MovieValue::Kind::Int      ? args[1].integer
                                : args[1].kind == MovieValue::Kind::Double ? static_cast<int64_t>(args[1].number)
                                                                           : 0;
        // The clamp to 0..1000000 comes before the unsigned conversion, so a negative number gives
        // 0 and not a huge one.
        m_minutes = static_cast<uint32_t>(std::clamp<int64_t>(minutes, 0, 1000000));
        m_spinsLeft = m_machine ? spinsFor(m_minutes) : 0;
        // Mixes the minutes into the seed, so different playing times lead to different runs of
        // faces.
        m_seed ^= m_minutes * 2654435761u;
    }
    return {};
}

void SlotsLotteryMovie::layout()
{
    if (m_laidOutWidth == width())
        return;
    m_laidOutWidth = width();
    m_buttons.clear();
    const int32_t w = width(), h = height();
    // The bottom row sits 70 pixels above the lower edge but never higher than 300, where the
    // reels end. At a height of 600 it starts at 530 and the spin button spans 460 to 504.
    const int32_t y = std::max(300, h - 70);
    m_buttons.add({w / 2 - 60, y - 70, w / 2 + 60, y - 26}, "摇奖", "spin");
    m_buttons.add({40, y, 180, y + 40}, "返回大厅", "onCancel");
    m_buttons.add({w / 2 - 50, y, w / 2 + 50, y + 40}, "规则", "onShowRules");
    m_buttons.add({w - 180, y, w - 40, y + 40}, "退出大厅", "onOk");
}

const MovieButtons& SlotsLotteryMovie::buttons()
{
    layout();
    // find relies on layout having added a button with the id "spin"; renaming it there breaks
    // this line and the test in mouse.
    m_buttons.find("spin")->enabled = m_spinsLeft > 0 && m_spinLeftMs == 0;
    return m_buttons;
}

gfx::Rect SlotsLotteryMovie::reelRect(int reel) const
{
    const int32_t w = 120, gap = 30;
    // Three reels and two gaps take 420 pixels, centred: at a width of 800 the reels start at 190,
    // 340 and 490.
    const int32_t left = width() / 2 - (3 * w + 2 * gap) / 2 + reel * (w + gap);
    return {left, 140, left + w, 300};
}

void SlotsLotteryMovie::spin()
{
    // Repeats the condition that enables the button, so no spin starts without one left or during
    // a run.
    if (m_spinsLeft == 0 || m_spinLeftMs > 0)
        return;
    // The spin is used up when it starts, not when the reels stop, and the state is complete
    // before the program is called.
    --m_spinsLeft;
    m_spinLeftMs = kSpinMs;
    raise("setIsPlayedFlag", {MovieValue::ofBool(true)});
}

void SlotsLotteryMovie::advance(uint32_t elapsedMs)
{
    if (m_spinLeftMs == 0)
        return;
    // Elapsed time beyond the rest ends the run at 0 instead of wrapping around.
    m_spinLeftMs = elapsedMs >= m_spinLeftMs ? 0 : m_spinLeftMs - elapsedMs;
    for (int& r : m_reels) {
        m_seed = m_seed * 1664525u + 1013904223u;
        // The higher bits are used because the low bits of such a generator repeat after few
        // steps. The remainder stays below kSymbols, as the tables indexed in draw require. Each
        // call draws new faces, so those of the last call are the result.
        r = static_cast<int>((m_seed >> 16) % kSymbols);
    }
    if (m_spinLeftMs == 0)
        changed(); // the reels' last faces
}

std::string SlotsLotteryMovie::playLine(const std::string& loginName, uint32_t minutes, uint32_t spinsLeft)
{
    // The lobby counts the minutes its game clients report as played, not the time online.
    return (loginName.empty() ? std::string() : loginName + "，") + "您本次游戏" + std::to_string(minutes)
        + "分钟，可摇奖" + std::to_string(spinsLeft) + "次";
}

void SlotsLotteryMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    buttons();
    canvas.fill({0, 0, w, h}, kGround);
    canvas.fill({0, 0, w, 60}, kGold);
    canvas.text({0, 0, w, 60}, "离开有礼 · 幸运摇奖", gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kText, 28);
    canvas.text({20, 76, w - 20, 120}, playLine(m_loginName, m_minutes, m_spinsLeft), gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kLight, 20);
    // The rules take the place of the reels; a run in progress goes on behind them, since advance
    // does not look at m_rules.
    if (m_rules) {
        canvas.text({60, 140, w - 60, 300},
                    "每游戏满10分钟可摇奖一次，最多20次。\n三个图案相同即为中奖。\n摇奖只为娱乐，不影响游戏币。",
                    gfx::kDtLeft | gfx::kDtWordBreak, kLight, 20);
    } else if (m_machine) {
        for (int i = 0; i < 3; ++i) {
            const gfx::Rect r = reelRect(i);
            canvas.fill(r, kReel);
            canvas.frame(r, kGold);
            canvas.text(r, kSymbolNames[m_reels[static_cast<size_t>(i)]],
                        gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine,
                        kSymbolColours[m_reels[static_cast<size_t>(i)]], 64);
        }
        // While the reels still turn, three equal faces are passing and must not be announced as a
        // win.
        if (m_spinLeftMs == 0 && m_reels[0] == m_reels[1] && m_reels[1] == m_reels[2])
            canvas.text({0, 300, w, 330}, "恭喜中奖！", gfx::kDtCenter | gfx::kDtSingleLine, kGold, 22);
    } else {
        canvas.text({0, 140, w, 300}, "摇奖机暂时不可用", gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kLight, 22);
    }
    m_buttons.draw(canvas, 18);
}

bool SlotsLotteryMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    // Brings positions and the spin button's state up to date before the hit test, as a run may
    // have started or ended since the last draw.
    buttons();
    std::string clicked;
    const bool handled = m_buttons.mouse(msg, x, y, clicked);
    if (handled)
        changed();
    // The spin button is handled here and its id is never raised; the rules button both toggles
    // the text and tells the program.
    if (clicked == "spin") {
        spin();
    } else if (clicked == "onShowRules") {
        m_rules = !m_rules;
        raise(clicked);
    } else if (!clicked.empty()) {
        raise(clicked); // may end the movie: nothing of this object is used after it
    }
    return handled;
}

}
