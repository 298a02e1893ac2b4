/*
 * Turns the state of a running hand into a fixed 2,504-byte image and back. writeFields() and
 * readFields() move the image as one block, while encodeImage() and decodeImage() map it to the
 * state through a small writer and reader that each keep a running position. No offset is written
 * out, so the order of the calls is the layout, and both functions have to handle the same fields
 * in the same order and widths. Decoding fills a local state and hands it over only after the last
 * check.
 */
#include "lord/commands/CgCurGameInfo.h"

#include <vector>

using NzFoundation::CzByteStream;
using NzFoundation::CzReadCursor;
using lord::CardList;
using lord::CCard;
using lord::LordGameState;

namespace {

// One seat is 4 bytes of userId, 60 cards of 8 bytes, 12 bytes of count and keys, 4 of bid, two
// flags and two padding bytes: 4 + 480 + 12 + 4 + 4 = 504.
constexpr uint32_t kSeatSize = 504;
constexpr uint32_t kListSlots = 60;

class ImageWriter {
public:
    explicit ImageWriter(std::array<uint8_t, CgCurGameInfo::kImageSize>& out) : m_out(out) {}
    void u8(uint8_t v) { m_out[m_pos++] = v; }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_out[m_pos++] = static_cast<uint8_t>(v >> (8 * i));
    }
    void card(const CCard& c) { u32(c.value), u32(c.suit); }
    void list(const CardList& l)
    {
        // All 60 slots are written whatever the count, unused ones as empty cards, so a list takes
        // 492 bytes and the fields behind it keep their offsets.
        for (uint32_t i = 0; i < kListSlots; ++i)
            card(i < l.count() ? l[i] : CCard::empty());
        u32(l.count());
        u32(l.tripleKey);
        u32(l.fourKey);
    }
    uint32_t pos() const { return m_pos; }

private:
    std::array<uint8_t, CgCurGameInfo::kImageSize>& m_out;
    uint32_t m_pos = 0;
};

class ImageReader {
public:
    explicit ImageReader(const uint8_t* in) : m_in(in) {}
    uint8_t u8() { return m_in[m_pos++]; }
    uint32_t u32()
    {
        uint32_t v = 0;
        // Each byte is widened before the shift, because 0x80 moved up by 24 does not fit the int
        // it would otherwise be promoted to.
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(m_in[m_pos++]) << (8 * i);
        return v;
    }
    CCard card()
    {
        uint32_t value = u32();
        uint32_t suit = u32();
        return CCard(value, suit);
    }
    // A card list of at most 20 counted cards of the deck.
    bool list(CardList& l)
    {
        // The slots are all consumed before count is known; those at or past count are then
        // dropped unchecked.
        CCard slots[kListSlots];
        for (CCard& c : slots)
            c = card();
        const uint32_t count = u32();
        const uint32_t tripleKey = u32();
        const uint32_t fourKey = u32();
        if (count > lord::kMaxHandCards)
            return false;
        l.clear();
        for (uint32_t i = 0; i < count; ++i) {
            if (!lord::isWireCard(slots[i]))
                return false;
            l.add(slots[i]);
        }
        // The keys are taken as sent, not worked out again from the cards.
        l.tripleKey = tripleKey;
        l.fourKey = fourKey;
        return true;
    }
    void skip(uint32_t n) { m_pos += n; }
    uint32_t pos() const { return m_pos; }

private:
    const uint8_t* m_in;
    uint32_t m_pos = 0;
};

}

std::array<uint8_t, CgCurGameInfo::kImageSize> CgCurGameInfo::encodeImage(const LordGameState& state)
{
    std::array<uint8_t, kImageSize> image{};
    ImageWriter w(image);
    for (const lord::SeatHand& seat : state.seats) {
        w.u32(seat.userId);
        w.list(seat.hand);
        w.u32(seat.bid);
        w.u8(seat.passedBid);
        w.u8(seat.entrusted);
        w.u8(0);
        w.u8(0);
    }
    w.u32(state.handTag);
    w.u32(state.landlordId);
    for (const CCard& c : state.bottomCards)
        w.card(c);
    w.list(state.lastPlay);
    w.u32(state.lastPlayerId);
    w.u32(state.lastLandlordId);
    w.u32(state.winnerId);
    w.u32(state.spareWord);
    w.u32(state.currentPlayerId);
    for (const CCard& c : state.deck)
        w.card(c);
    w.u32(state.highestBid);
    w.u32(static_cast<uint32_t>(state.phase));
    w.u32(state.spareWord2);
    w.u32(state.spareWord3);
    return image;
}

bool CgCurGameInfo::decodeImage(const uint8_t* image, LordGameState& out)
{
    // 992 is the part behind the seats: 8 for two words, 24 for the bottom cards, 492 for the last
    // play, 20 for five words, 432 for the deck and 16 for the last four words.
    static_assert(3 * kSeatSize + 992 == kImageSize);
    LordGameState s;
    ImageReader r(image);
    for (lord::SeatHand& seat : s.seats) {
        seat.userId = r.u32();
        if (!r.list(seat.hand))
            return false;
        seat.bid = r.u32();
        seat.passedBid = r.u8() != 0;
        seat.entrusted = r.u8() != 0;
        r.skip(2);
        if (seat.bid > 3)
            return false;
    }
    s.handTag = r.u32();
    s.landlordId = r.u32();
    for (CCard& c : s.bottomCards) {
        c = r.card();
        // An empty slot {0, 0} fails here, so bottom cards that are still hidden have to arrive as
        // kHiddenCard.
        if (!lord::isWireCard(c))
            return false;
    }
    if (!r.list(s.lastPlay))
        return false;
    s.lastPlayerId = r.u32();
    s.lastLandlordId = r.u32();
    s.winnerId = r.u32();
    s.spareWord = r.u32();
    s.currentPlayerId = r.u32();
    for (CCard& c : s.deck)
        c = r.card();
    s.highestBid = r.u32();
    // Kept as a plain number until the range test below, so that the cast only sees 1 to 3.
    const uint32_t phase = r.u32();
    s.spareWord2 = r.u32();
    s.spareWord3 = r.u32();
    if (s.highestBid > 3 || phase < 1 || phase > 3)
        return false;
    s.phase = static_cast<lord::LordPhase>(phase);
    out = s;
    return true;
}

void CgCurGameInfo::writeFields(CzByteStream& s) const
{
    const auto image = encodeImage(state);
    s.writeBytes(image.data(), image.size());
}

bool CgCurGameInfo::readFields(CzReadCursor& s)
{
    std::vector<uint8_t> image(kImageSize);
    if (!s.readBytes(image.data(), kImageSize))
        return false;
    return decodeImage(image.data(), state);
}
