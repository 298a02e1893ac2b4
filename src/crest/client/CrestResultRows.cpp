/*
 * Turns the state of a deal into rows of text cells in table seat order. The action row reads what
 * was recorded for each seat; the result row looks only at the declarer's call and result word and
 * derives the other seats' cells from them.
 */
#include "crest/client/CrestResultRows.h"

#include <string>

namespace crest {

cardgame::RecordRow buildActionRow(const CrestGameState& state)
{
    cardgame::RecordRow row{u"行为", {}};
    static const char16_t* const kCalls[5] = {u"", u"宣", u"摊", u"报", u"摊报"};
    for (const SeatHand& s : state.seats) {
        // The parts are joined in order: call 2 with a cast-off and a kick reads 摊,舍,反踹, while a
        // kick with nothing before it reads 踹. The subsidy text replaces all of it.
        std::u16string text = s.call <= 4 ? kCalls[s.call] : u"";
        if (s.castOffStrength != 0)
            text += u",舍";
        if (s.kicked)
            text = text.empty() ? u"踹" : text + u",反踹";
        if (state.subsidy == 1 && s.userId == state.declarer)
            text = u"吃补助";
        row.cells.push_back(text);
    }
    return row;
}

cardgame::RecordRow buildCrestFundRow(uint32_t fundPercent)
{
    std::string cell = std::to_string(fundPercent) + "% ";
    std::u16string text(cell.begin(), cell.end());
    return {u"Orvane发展基金", {text, text, text}};
}

cardgame::RecordRow buildResultRow(const CrestGameState& state, const std::array<uint32_t, 3>& resultWords)
{
    cardgame::RecordRow row{u"战况", {}};
    int d = state.seatOf(state.declarer);
    // No declarer (the red ace was not dealt): nobody won or lost.
    if (state.declarer == 0 || d < 0) {
        row.cells.assign(3, u"平局");
        return row;
    }
    uint32_t r = resultWords[static_cast<size_t>(d)];
    uint32_t call = state.seats[static_cast<size_t>(d)].call;
    const char16_t *mine = nullptr, *others = nullptr;
    auto set = [&](const char16_t* a, const char16_t* b) { mine = a, others = b; };
    if (call == kCallNone) {
        if (r == 1) set(u"获胜", u"失败");
        else if (r == 2) set(u"平局", u"平局");
        else if (r == 3) set(u"失败", u"获胜");
    } else if (call == kCallXuan || call == kCallBao) {
        if (r == 1) set(u"获胜", u"失败");
        else if (r == 2) set(u"失败", u"获胜");
        else if (r == 3) set(u"泥儿", u"获胜");
    } else {
        // For 摊 and 摊报 a word of 1 wins only if shownCallerPassed is not the declarer; other words
        // except 3 count as lost.
        if (r == 1 && state.shownCallerPassed != state.declarer) set(u"获胜", u"失败");
        else if (r == 3) set(u"泥儿", u"获胜");
        else set(u"失败", u"获胜");
    }
    // After no call, 宣 or 报, a word outside 1 to 3 sets no text, and the row goes back without
    // cells.
    if (!mine)
        return row;
    for (int s = 0; s < 3; ++s)
        row.cells.push_back(s == d ? mine : others);
    return row;
}

}
