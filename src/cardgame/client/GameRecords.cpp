/*
 * Turns a hand's numbers and the running history into the XML that the record movies read. The
 * builders share helpers that write one player per seat and one description set per row, so the
 * seat count, not the length of the name list, decides how many players appear. Vectors shorter
 * than the table are accepted: a missing name becomes empty, a missing score or gain 0, a missing
 * balance a dash. HistoryBook gathers the entries and passes them to buildHistoryXml on request.
 */
#include "cardgame/client/GameRecords.h"

#include "foundation/core/CzString.h"

namespace cardgame {

std::u16string cdataSection(const std::u16string& text)
{
    // CDATA cannot hold "]]>": split it across two sections.
    std::u16string out = u"<![CDATA[";
    // For "a]]>b" the first section ends after "a]]" and the next one starts with ">b", so a
    // parser reads the original text back. The step of 2 plus the loop's own increment passes the
    // three matched characters.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, u"]]>") == 0) {
            out += u"]]]]><![CDATA[>";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out + u"]]>";
}

namespace {

std::u16string u(const std::string& utf8) { return NzFoundation::CzString(utf8.c_str()).text(); }
std::u16string num(int64_t v) { return u(std::to_string(v)); }

std::u16string player(const std::u16string& name)
{
    return u"<player>\n<nikename>" + cdataSection(name) + u"</nikename>\n</player>\n";
}

std::u16string players(const std::vector<std::u16string>& names, uint32_t seats)
{
    std::u16string out;
    for (uint32_t s = 0; s < seats; ++s)
        out += player(s < names.size() ? names[s] : std::u16string());
    return out;
}

// Description and cells are inserted as they are, unlike player names, so callers must pass text
// without markup characters.
std::u16string rowSet(const char16_t* description, const std::vector<std::u16string>& cells)
{
    std::u16string lines;
    for (const std::u16string& c : cells)
        lines += u"<res>" + c + u"</res>\n";
    return u"<description_sets>\n<description>" + std::u16string(description) + u"</description>\n" + lines
           + u"</description_sets>\n";
}

int64_t at(const std::vector<int64_t>& v, uint32_t i) { return i < v.size() ? v[i] : 0; }

}

// An empty string marks a free slot, so adding an empty name returns true but leaves the slot
// free. Equal names are not merged; each takes its own slot.
bool addName(std::vector<std::u16string>& slots, const std::u16string& name)
{
    for (std::u16string& s : slots)
        if (s.empty()) {
            s = name;
            return true;
        }
    return false;
}

// Recasts the per-seat record as one list of cells per row and leaves the XML to the overload that
// takes rows. With the default landlordSeat of 4, no seat of a table of up to four is marked as
// landlord.
std::u16string buildResultXml(const HandResult& r, uint32_t seats)
{
    std::vector<std::u16string> base, role, hand, score, gain, balance;
    for (uint32_t s = 0; s < seats; ++s) {
        base.push_back(num(static_cast<int64_t>(r.baseScore)));
        role.push_back(s == r.landlordSeat ? u"地主" : u"农民");
        hand.push_back(num(r.handScore) + u"分");
        int64_t sc = at(r.scores, s);
        // Only a positive score carries the fund note: 200 with a fundPercent of 5 shows 200 and
        // then 5% in brackets, while 0 or -200 stands alone. The percentage is only displayed
        // here, not deducted.
        score.push_back(sc > 0 ? num(sc) + u"（Orvane发展基金" + num(static_cast<uint32_t>(r.fundPercent)) + u"%）"
                               : num(sc));
        gain.push_back(num(at(r.gains, s)));
        balance.push_back(s < r.balances.size() ? num(r.balances[s]) : u"-");
    }
    return buildResultXml(r.names,
                          {{u"基本分", base}, {u"身份", role}, {u"本局基本分", hand}, {u"得分", score},
                           {u"实际所得", gain}, {u"当前余额", balance}},
                          seats);
}

std::u16string buildResultXml(const std::vector<std::u16string>& names, const std::vector<ResultRow>& rows,
                              uint32_t seats)
{
    std::u16string set;
    for (const ResultRow& row : rows)
        set += rowSet(row.description.c_str(), row.cells);
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n" + players(names, seats)
           + u"\n</players>\n<set>\n" + set + u"\n</set>\n</MJ>";
}

// The gains pointer must reach at least four values, since it has no length to check; balances may
// be shorter.
std::vector<ResultRow> fourSeatResultRows(uint64_t baseScore, uint64_t fundPercent, const int64_t* gains,
                                          const std::vector<int64_t>& balances, ResultRow scoreRow)
{
    std::vector<ResultRow> rows;
    rows.push_back({u"基本分", {}});
    if (!scoreRow.cells.empty())
        rows.push_back(std::move(scoreRow));
    rows.push_back({u"Orvane发展基金", {}});
    rows.push_back({u"实际所得", {}});
    rows.push_back({u"当前余额", {}});
    // These references are taken after the last push_back, because a growing vector would
    // invalidate them. The optional score row shifts the later ones, so they are found from the
    // end: the fund row is index 5 - 3 = 2 with the score row and 4 - 3 = 1 without it.
    ResultRow& base = rows.front();
    ResultRow& fund = rows[rows.size() - 3];
    ResultRow& gain = rows[rows.size() - 2];
    ResultRow& balance = rows.back();
    for (uint32_t s = 0; s < 4; ++s) {
        base.cells.push_back(num(static_cast<int64_t>(baseScore)));
        fund.cells.push_back(num(static_cast<uint32_t>(fundPercent)) + u"% ");
        gain.cells.push_back(num(gains[s]));
        balance.cells.push_back(s < balances.size() ? num(balances[s]) : u"-");
    }
    return rows;
}

std::u16string buildRecordXml(const std::vector<std::u16string>& names, uint32_t seats,
                              const std::vector<RecordRow>& rows)
{
    std::u16string set;
    for (const RecordRow& row : rows)
        set += rowSet(row.description.c_str(), row.cells);
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MJ>\n<players>\n" + players(names, seats)
           + u"\n</players>\n<set>\n" + set + u"\n</set>\n</MJ>";
}

std::u16string buildHistoryXml(const std::vector<std::u16string>& names, const std::vector<HistoryEntry>& entries,
                               uint32_t seats)
{
    if (entries.empty())
        return {};
    std::u16string sets;
    std::vector<int64_t> sums(seats, 0);
    for (const HistoryEntry& e : entries) {
        std::u16string payoffs;
        // Totals are summed while the hands are written: a seat with 10 and then -4 ends with 6. A
        // score missing from an entry counts as 0 in both places.
        for (uint32_t s = 0; s < seats; ++s) {
            payoffs += u"<payoff>" + num(at(e.scores, s)) + u"</payoff>\n";
            sums[s] += at(e.scores, s);
        }
        sets += u"<set>\n<seq>第" + num(e.hand) + u"局</seq>\n" + payoffs + u"</set>";
    }
    std::u16string total = u"\n<seq>汇总</seq>\n";
    for (uint32_t s = 0; s < seats; ++s)
        total += u"<payoff>" + num(sums[s]) + u"</payoff>\n";
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><?xml-stylesheet type=\"text/xsl\" href=\"table.xsl\"?>\n"
           u"<MJ>\n<players>\n"
           + players(names, seats) + u"</players>\n<sets>\n" + sets + u"\n</sets>\n<sum>" + total + u"</sum>\n</MJ>";
}

// The array must hold one score per seat, as m_seats values are copied from it. The hand number is
// taken before the counter moves on, so the first hand is 1.
void HistoryBook::addEntry(const int64_t* scores)
{
    HistoryEntry e;
    e.hand = m_counter++;
    e.scores.assign(scores, scores + m_seats);
    m_entries.push_back(e);
}

void HistoryBook::reset()
{
    // The slots are blanked rather than removed, so the book keeps one per seat for addPlayerName
    // to fill again.
    for (std::u16string& n : m_names)
        n.clear();
    m_counter = 1;
    m_entries.clear();
}

std::u16string HistoryBook::document() const
{
    // The counter stays at 1 until the first addEntry after construction or reset.
    if (m_counter == 1)
        return {};
    return buildHistoryXml(m_names, m_entries, m_seats);
}

}
