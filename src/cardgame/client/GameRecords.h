#pragma once
// What a card table keeps for its two record popups and the XML documents
// their movies read: the result of the hand just played ("金榜") and the
// history of every hand since the player sat down, with totals ("战绩").
// The documents are pure functions of the records, so they are tested
// without windows.

#include <cstdint>
#include <string>
#include <vector>

namespace cardgame {

// Text as a CDATA section of a record document ("]]>" inside is split).
std::u16string cdataSection(const std::u16string& text);

// Names fill the first empty slot; false when all are taken.
bool addName(std::vector<std::u16string>& slots, const std::u16string& name);

struct HandResult {
    std::vector<std::u16string> names; // seat order
    uint64_t baseScore = 0;
    uint64_t fundPercent = 0;
    std::vector<int64_t> scores; // per seat
    std::vector<int64_t> gains;
    std::vector<int64_t> balances; // fewer than the seats when a record is missing
    uint32_t landlordSeat = 4;
    uint32_t handScore = 0;
};

struct HistoryEntry {
    uint32_t hand = 0;
    std::vector<int64_t> scores; // per seat
};

// One row of a result document: its description and one cell per seat.
struct RecordRow {
    std::u16string description;
    std::vector<std::u16string> cells;
};
// A result document of the game's own rows.
std::u16string buildRecordXml(const std::vector<std::u16string>& names, uint32_t seats,
                              const std::vector<RecordRow>& rows);

// The result document (UTF-16) for seats 0..seats-1; a missing balance shows "-".
std::u16string buildResultXml(const HandResult& result, uint32_t seats);

// One row of a result document: its description and a cell per seat.
struct ResultRow {
    std::u16string description;
    std::vector<std::u16string> cells;
};
// A result document of the game's own rows.
std::u16string buildResultXml(const std::vector<std::u16string>& names, const std::vector<ResultRow>& rows,
                              uint32_t seats);
// The four-seat result rows of pig and ladder: the base score, the game's own
// score row (left out when it has no cells), the fund's share, real gains and
// balances (a missing balance shows "-").
std::vector<ResultRow> fourSeatResultRows(uint64_t baseScore, uint64_t fundPercent, const int64_t* gains,
                                          const std::vector<int64_t>& balances, ResultRow scoreRow);
// The history document; empty when no hand was played.
std::u16string buildHistoryXml(const std::vector<std::u16string>& names, const std::vector<HistoryEntry>& entries,
                               uint32_t seats);

class HistoryBook {
public:
    explicit HistoryBook(uint32_t seats) : m_seats(seats), m_names(seats) {}
    bool addPlayerName(const std::u16string& name) { return addName(m_names, name); }
    void addEntry(const int64_t* scores);
    void reset();
    std::u16string document() const;
    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    uint32_t handCounter() const { return m_counter; }

private:
    uint32_t m_seats;
    std::vector<std::u16string> m_names;
    std::vector<HistoryEntry> m_entries;
    uint32_t m_counter = 1;
};

}
