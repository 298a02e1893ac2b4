/*
 * Shows a match room page from two XML texts that arrive by different routes. The player's record
 * comes straight in a "setData" call, while "setURL" only starts a fetch, which advance() polls
 * until it ends and its body is parsed. Both routes fill plain records and mark the movie changed;
 * draw() paints from those records alone, so it works at any point, with placeholder texts until
 * the data is there. Pointer messages go through the button row, whose calls are raised to the
 * host.
 */
#include "platform/movie/MatchRoomMovie.h"

#include "foundation/xml/CzXmlTree.h"
#include "platform/movie/MovieCanvas.h"
#include "platform/ui/GfxTextLayout.h"
#include "platform/web/PageFetch.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>

namespace platform::movie {

namespace {

constexpr gfx::Color kText = 0xFF202020;
constexpr gfx::Color kLight = 0xFFFFFFFF;
constexpr int32_t kBarHeight = 56;
constexpr uint32_t kFetchPollMs = 100;
const char* const kRoundNames[MatchRoomMovie::kRounds] = {"第一关", "第二关", "第三关", "第四关", "第五关"};

const TiXmlElement* parseRoot(TiXmlDocument& doc, const std::string& xml, const char* rootName)
{
    // The returned element belongs to doc, so doc must outlive its use. Null stands for a parse
    // error as well as for a root of another name, and the callers treat both alike.
    doc.Parse(NzFoundation::wellFormedUtf8(xml).c_str(), nullptr, TIXML_ENCODING_UTF8);
    const TiXmlElement* root = doc.Error() ? nullptr : doc.RootElement();
    return root && root->ValueStr() == rootName ? root : nullptr;
}

// The text as well-formed UTF-8 (a character reference may name a lone
// surrogate), cut to at most max bytes on a character's boundary.
std::string capped(const char* text, size_t max)
{
    std::string s = NzFoundation::wellFormedUtf8(text ? text : "");
    if (s.size() > max) {
        // s[cut] is the first byte to be dropped; while it is a continuation byte (10xxxxxx) the
        // cut would split a character, so it moves back. With max 4 and two three-byte characters,
        // s[4] is a continuation byte and s[3] a lead byte, so the first character's 3 bytes stay.
        size_t cut = max;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
            --cut;
        s.resize(cut);
    }
    return s;
}

std::string attribute(const TiXmlElement* e, const char* name, size_t max = MatchRoomMovie::kMaxText)
{
    // A null element gives an empty string, so callers pass the result of FirstChildElement on
    // without testing it.
    return e ? capped(e->Attribute(name), max) : std::string();
}

std::string childText(const TiXmlElement& parent, const char* name, size_t max)
{
    const TiXmlElement* e = parent.FirstChildElement(name);
    return e ? capped(e->GetText(), max) : std::string();
}

}

MatchRoomMovie::MatchRoomMovie() = default;
MatchRoomMovie::~MatchRoomMovie() = default;

bool MatchRoomMovie::readPlayer(const std::string& xml, Player& out)
{
    // Emptied before parsing, so a text that fails leaves nothing of the former player behind.
    out = Player();
    TiXmlDocument doc;
    const TiXmlElement* root = parseRoot(doc, xml, "match_user");
    if (!root)
        return false;
    out.present = true;
    out.nickname = attribute(root->FirstChildElement("nickName"), "value");
    const std::string stage = attribute(root->FirstChildElement("matchEquipmentId"), "value", 12);
    char* end = nullptr;
    // Leading digits are enough: "3x" reads as 3. No digits at all (end still at the start), a
    // negative number or one above 1000 gives stage 0, which lights no lamp.
    const long n = std::strtol(stage.c_str(), &end, 10);
    out.stage = end != stage.c_str() && n >= 0 && n <= 1000 ? static_cast<int32_t>(n) : 0;
    const TiXmlElement* coupons = root->FirstChildElement("empiricalValue");
    out.coupons = {attribute(coupons, "name"), attribute(coupons, "value")};
    const TiXmlElement* wealth = root->FirstChildElement("wealth");
    out.wealth = {attribute(wealth, "name"), attribute(wealth, "value")};
    out.stageText = attribute(root->FirstChildElement("match_state"), "value");
    return true;
}

bool MatchRoomMovie::readRoomInfo(const std::string& xml, RoomInfo& out)
{
    out = RoomInfo();
    TiXmlDocument doc;
    const TiXmlElement* root = parseRoot(doc, xml, "matchroom");
    if (!root)
        return false;
    out.present = true;
    out.id = attribute(root, "id", 12);
    out.name = childText(*root, "name", kMaxText);
    out.info = childText(*root, "info", kMaxInfoText);
    // Rounds past kMaxRounds are ignored, so the document cannot grow the list without limit; a
    // round without text still takes a place as an empty string.
    if (const TiXmlElement* rounds = root->FirstChildElement("rounds"))
        for (const TiXmlElement* r = rounds->FirstChildElement("round"); r && out.rounds.size() < kMaxRounds;
             r = r->NextSiblingElement("round"))
            out.rounds.push_back(capped(r->GetText(), kMaxText));
    return true;
}

int32_t MatchRoomMovie::roundsReached(int32_t stage)
{
    // Stages 1 and 2 give 1 round, 3 and 4 give 2, up to 7 and 8, which give 4; 9 gives all five.
    // Zero, negative stages and those above 9 give none.
    if (stage == 9)
        return kRounds;
    if (stage <= 0 || stage > 9)
        return 0;
    return stage % 2 == 1 ? (stage + 1) / 2 : stage / 2;
}

MovieValue MatchRoomMovie::call(const std::string& name, const MovieArgs& args)
{
    const bool text = !args.empty() && args[0].kind == MovieValue::Kind::String;
    if (name == "reset") {
        m_player = Player();
        changed();
    } else if (name == "setData" && text) {
        // The result is not needed: a text that does not parse leaves m_player.present false, and
        // draw() then shows the waiting text on the card.
        readPlayer(args[0].text, m_player);
        changed();
    } else if (name == "setURL" && text && args[0].text != m_url) {
        // The address is kept even when its fetch fails, so the same address given again starts
        // nothing. The old room's record is emptied at once, so it does not stand under the new
        // address while the fetch runs.
        m_url = args[0].text;
        m_info = RoomInfo();
        if (!m_fetch)
            m_fetch = std::make_unique<web::PageFetch>();
        m_fetch->start(m_url); // an address off the community server is refused there
        changed();
    }
    return {};
}

uint32_t MatchRoomMovie::nextAdvanceMs() const
{
    return m_fetch ? kFetchPollMs : 0; // a fetch in flight is polled
}

void MatchRoomMovie::advance(uint32_t)
{
    if (!m_fetch)
        return;
    // Any state but Done and Failed leaves m_fetch in place, and the next advance() asks again.
    const web::PageFetch::State state = m_fetch->poll();
    if (state == web::PageFetch::State::Done) {
        // The body is read before m_fetch is released. readRoomInfo() clears the whole record
        // first, present included, so present can only be set after it.
        readRoomInfo(m_fetch->body(), m_info);
        m_info.present = true; // fetched, whatever it held: no more polling
        m_fetch.reset();
        changed();
    } else if (state == web::PageFetch::State::Failed) {
        // The failure message takes the place of the room's text, so draw() needs no case of its
        // own for it.
        m_info = RoomInfo();
        m_info.present = true;
        m_info.info = "比赛信息暂时无法获取";
        m_fetch.reset();
        changed();
    }
}

void MatchRoomMovie::layout()
{
    // Rebuilding only on a new size matters beyond speed: clear() also forgets the pressed button,
    // so a rebuild between press and release would lose the click. The initial sizes of -1 make
    // the first call build the row.
    if (m_laidOutWidth == width() && m_laidOutHeight == height())
        return;
    m_laidOutWidth = width();
    m_laidOutHeight = height();
    m_buttons.clear();
    // The row sits 70 pixels above the bottom but not higher than 356, which keeps it below the
    // player's card. At 800 by 600, y is 530 and x starts at (800 - 468) / 2 = 166, followed by
    // 330 and 494.
    const int32_t y = std::max(kBarHeight + 300, height() - 70);
    const int32_t w = 140, gap = 24;
    int32_t x = std::max(20, (width() - (3 * w + 2 * gap)) / 2);
    m_buttons.add({x, y, x + w, y + 40}, "获取参赛权", "onSetingMatch");
    x += w + gap;
    m_buttons.add({x, y, x + w, y + 40}, "进入比赛", "onEnterMatch");
    x += w + gap;
    m_buttons.add({x, y, x + w, y + 40}, "离开", "onExit");
}

const MovieButtons& MatchRoomMovie::buttons()
{
    layout();
    return m_buttons;
}

gfx::Rect MatchRoomMovie::lampRect(int32_t round) const
{
    // Lamps are 100 wide at a pitch of 120: round 2 spans 280 to 380. The index counts from 0 and
    // is not checked.
    const int32_t left = 40 + round * 120;
    return {left, kBarHeight + 24, left + 100, kBarHeight + 64};
}

void MatchRoomMovie::draw(MovieCanvas& canvas)
{
    const int32_t w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    layout();
    canvas.fill({0, 0, w, h}, kGround);
    canvas.fill({0, 0, w, kBarHeight}, kBar);
    const std::string title = m_info.name.empty() ? std::string("麻将比赛") : m_info.name;
    canvas.text({20, 0, w - 20, kBarHeight}, title, gfx::kDtLeft | gfx::kDtVCenter | gfx::kDtSingleLine, kLight, 24);

    // The match's rounds, those reached lit.
    const int32_t reached = m_player.present ? roundsReached(m_player.stage) : 0;
    for (int32_t i = 0; i < kRounds; ++i) {
        const gfx::Rect r = lampRect(i);
        canvas.fill(r, i < reached ? kLampOn : kLampOff);
        canvas.text(r, kRoundNames[i], gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, i < reached ? kText : kLight);
    }

    // The player's card.
    const gfx::Rect card{40, kBarHeight + 90, std::min(w - 40, 400), kBarHeight + 290};
    canvas.fill(card, kCard);
    if (m_player.present) {
        const std::string lines = "选手：" + m_player.nickname + "\n比赛状态：" + m_player.stageText + "\n"
            + m_player.coupons.name + m_player.coupons.value + "\n" + m_player.wealth.name + m_player.wealth.value;
        canvas.text({card.left + 16, card.top + 16, card.right - 16, card.bottom - 16}, lines,
                    gfx::kDtLeft | gfx::kDtWordBreak, kText, 20);
    } else {
        canvas.text(card, "正在读取选手资料…", gfx::kDtCenter | gfx::kDtVCenter | gfx::kDtSingleLine, kText);
    }

    // The room's information.
    const gfx::Rect info{std::min(w - 40, 420), kBarHeight + 90, w - 40, std::max(kBarHeight + 290, h - 100)};
    // The panel needs more than 40 pixels of width. At w = 500 it would run from 420 to 460 and is
    // left out; from 501 on it is drawn.
    if (info.right > info.left + 40) {
        canvas.frame(info, kLampOff);
        std::string text = m_info.info;
        for (const std::string& round : m_info.rounds)
            text += "\n" + round;
        canvas.text({info.left + 12, info.top + 12, info.right - 12, info.bottom - 12},
                    text.empty() ? std::string("比赛信息读取中…") : text, gfx::kDtLeft | gfx::kDtWordBreak, kLight);
    }
    m_buttons.draw(canvas, 18);
}

bool MatchRoomMovie::mouse(uint32_t msg, int32_t x, int32_t y)
{
    // Laid out here too, since a message may come before the first draw at this size.
    layout();
    // A local copy of the call's name, so it stays valid even if raise() leads to the buttons
    // being destroyed.
    std::string clicked;
    const bool handled = m_buttons.mouse(msg, x, y, clicked);
    if (handled)
        changed();
    if (!clicked.empty())
        raise(clicked); // may end the movie: nothing of this object is used after it
    return handled;
}

}
