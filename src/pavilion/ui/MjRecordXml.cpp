/*
 * Builds the XML text for two record views from a server list and a name lookup. Small helpers
 * nest elements from the inside out, and both documents read their numbers from a flat list, row
 * after row, with one column per player. Column order therefore has to stay that of the player
 * ids. Nicknames go in as CDATA, while row captions are escaped character by character.
 */
#include "pavilion/ui/MjRecordXml.h"

#include "pavilion/commands/MjResultCommands.h"

#include "cardgame/client/GameRecords.h"

#include "foundation/core/Utf8.h"

namespace mjrecords {

namespace {

std::u16string number(int64_t v) { return NzFoundation::utf8ToUtf16(std::to_string(v)); }

// Inserts content as it stands, so that already built elements can be nested; plain text has to be
// escaped or put in CDATA before it gets here.
std::u16string wrap(const char16_t* tag, const std::u16string& content)
{
    return u"<" + std::u16string(tag) + u">" + content + u"</" + tag + u">";
}

// Server text as element content.
std::u16string escaped(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'&')
            out += u"&amp;";
        else
            out += c;
    }
    return out;
}

std::u16string players(const std::vector<uint32_t>& ids, const NameOf& nameOf)
{
    std::u16string out;
    for (uint32_t id : ids)
        out += u"<player><nikename>" + cardgame::cdataSection(nameOf(id)) + u"</nikename></player>\n";
    return wrap(u"players", out);
}

std::u16string payoffs(const std::vector<int64_t>& values, size_t row, size_t columns)
{
    std::u16string out;
    for (size_t p = 0; p < columns; ++p) {
        // With 4 columns, row 2 and player 1 read index 2 * 4 + 1 = 9; a list that ends earlier
        // yields 0, so the row still has one payoff per player.
        const size_t i = row * columns + p;
        out += wrap(u"payoff", number(i < values.size() ? values[i] : 0)) + u"\n";
    }
    return out;
}

}

std::u16string historyXml(const CmRetrieveHistoryRecordListOp& list, const NameOf& nameOf)
{
    const size_t columns = list.m_playerIds.size();
    std::u16string hands, gathered, totals;
    for (size_t r = 0; r < list.m_handNumbers.size(); ++r) {
        const uint16_t hand = list.m_handNumbers[r];
        if (hand != 0) {
            const std::u16string seq = u"<seq>第" + number(hand) + u"局</seq>\n";
            hands += wrap(u"set", seq + payoffs(list.m_payoffs, r, columns)) + u"\n";
            continue;
        }
        // hands is not emptied here, so a later totals row replaces both sections, with the hands
        // gathered from the start; hands after the last totals row are left out.
        gathered = wrap(u"sets", hands) + u"\n";
        totals = wrap(u"sum", u"<seq>汇总</seq>\n" + payoffs(list.m_payoffs, r, columns)) + u"\n";
    }
    return wrap(u"MJ", players(list.m_playerIds, nameOf) + gathered + totals);
}

std::u16string compassText(uint32_t userId, const uint32_t* seats, uint32_t dealerId)
{
    static const char16_t* const kWinds[4] = {u"东", u"南", u"西", u"北"};
    // Id 0 matches no seat, even one that holds 0. The caller must pass four readable entries.
    for (int i = 0; i < 4; ++i)
        if (seats[i] == userId && userId != 0)
            return std::u16string(kWinds[i]) + (userId == dealerId ? u" 庄" : u"");
    return {};
}

std::u16string setResultXml(const CmGameRecordList& list, const NameOf& nameOf, const uint32_t* seats,
                            uint32_t dealerId, bool matchRoom)
{
    const size_t columns = list.m_playerIds.size();
    if (columns == 0 || list.m_descriptions.empty())
        return {};
    std::u16string people;
    for (uint32_t id : list.m_playerIds) {
        const std::u16string inner = wrap(u"setname", u"第" + number(list.m_handNumber) + u"局") + u"\n"
                                     + wrap(u"compass", compassText(id, seats, dealerId)) + u"\n"
                                     + wrap(u"nikename", cardgame::cdataSection(nameOf(id))) + u"\n";
        people += wrap(u"player", inner);
    }
    std::u16string rows;
    for (size_t r = 0; r < list.m_descriptions.size(); ++r) {
        const std::u16string& caption = list.m_descriptions[r].text();
        // A hidden row keeps its caption and one empty res per player, so the columns still line
        // up.
        const bool hidden = matchRoom && caption == u"当前余额";
        std::u16string row = wrap(u"description", escaped(caption)) + u"\n";
        for (size_t p = 0; p < columns; ++p) {
            const size_t i = r * columns + p;
            const int64_t v = i < list.m_values.size() ? list.m_values[i] : 0;
            row += wrap(u"res", hidden ? u"" : number(v)) + u"\n";
        }
        rows += wrap(u"description_sets", row) + u"\n";
    }
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + wrap(u"MJ", wrap(u"players", people) + wrap(u"set", rows));
}

}
