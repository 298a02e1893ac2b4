/*
 * Tracks what the table shows of one other player. Standing tiles are just a number, with the
 * newly drawn tile kept apart in m_drawn, while sets and discards hold tile codes. Draws and
 * claims on a discard start the turn, deals and discards end it, both through startTurn. A discard
 * uses up the drawn tile if there is one and otherwise lowers the count, so calls must come in the
 * order of play.
 */
#include "pavilion/game/CuMJCardsInRival.h"

#include "pavilion/game/MjTileRows.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace {
constexpr NzFoundation::CzLogCategory kRivalLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::TilesOfRivals);
constexpr uint8_t kPengVoice = 60;
constexpr uint8_t kKongVoice = 61;
constexpr uint8_t kConcealedKongVoice = 66;
constexpr int kKongTile = CuMJCardsInHand::kKongTile;
}

CuMJCardsInRival::CuMJCardsInRival(uint8_t position, IuMJHandEvents* events)
    : m_events(events ? events : &m_silent), m_position(position)
{
    reset();
}

void CuMJCardsInRival::reset()
{
    // The failed and verified marks are not touched by a reset.
    m_melds.fill(kNone);
    m_discards.fill(kNone);
    m_drawn = kNone;
    m_standing = 0;
    m_discardCount = 0;
    m_turn = false;
    NZ_TRACE(kRivalLog, "CuMJCardsInRival::reset()-> InRival reset. \n");
}

int CuMJCardsInRival::firstEmptyMeld(int limit) const
{
    return mjrows::firstEmptyMeld(m_melds, limit);
}

// A turn starts (a draw or a claim) or ends (a deal or a discard); either way
// the player is no longer waiting to verify the start.
void CuMJCardsInRival::startTurn(bool turn)
{
    m_turn = turn;
    m_verified = false;
}

void CuMJCardsInRival::takeTiles(uint8_t n)
{
    // The sum is an int and is capped before the cast: 250 + 10 gives 255 instead of wrapping to
    // 4.
    m_standing = static_cast<uint8_t>(std::min(255, m_standing + n));
    startTurn(false);
}

void CuMJCardsInRival::deliverOne()
{
    // The drawn tile is not part of m_standing: 13 standing and this one make 14.
    m_drawn = kBack;
    startTurn(true);
}

void CuMJCardsInRival::playOut(uint8_t code)
{
    m_events->speakCard(code);
    // After a peng there is no drawn tile, so the discard comes from the standing ones: 13 fall to
    // 11 by the peng and to 10 here. The floor at zero keeps the byte from wrapping to 255.
    if (m_drawn == kNone)
        m_standing = m_standing > 0 ? m_standing - 1 : 0;
    else
        m_drawn = kNone;
    appendDiscard(code);
    startTurn(false);
    NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::playOut()-> Play out card[%d] \n", m_position, code);
}

void CuMJCardsInRival::peng(uint8_t code)
{
    m_standing = m_standing >= 2 ? m_standing - 2 : 0;
    if (const int e = firstEmptyMeld(10); e >= 0)
        std::fill_n(m_melds.begin() + e, 3, code);
    startTurn(true);
    m_events->speakVoice(kPengVoice);
    NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::peng()-> peng[%d] \n", m_position, code);
}

void CuMJCardsInRival::mingGang(uint8_t code)
{
    startTurn(true);
    // Sets fill from the front, so meeting an empty one means no peng of this tile was laid and
    // the kong is on a discard.
    for (int s = 0; s < 12; s += 3) {
        if (m_melds[s] == code && m_melds[s + 1] == code && m_melds[s + 2] == code) {
            // Added to the player's own peng.
            m_drawn = kNone;
            // m_standing stays the same: if the added tile came from the standing ones, the drawn
            // tile takes its place.
            m_melds[kKongTile + s / 3] = code;
            m_events->speakVoice(kKongVoice);
            NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::mingGang()-> pengGang[%d] \n", m_position, code);
            return;
        }
        if (m_melds[s] == kNone) {
            // On a discard, with three from the hand.
            if (s < 10) {
                m_standing = m_standing >= 3 ? m_standing - 3 : 0;
                std::fill_n(m_melds.begin() + s, 3, code);
                m_melds[kKongTile + s / 3] = code;
                m_events->speakVoice(kKongVoice);
                NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::mingGang()-> mingGang[%d] \n", m_position, code);
            }
            return;
        }
    }
}

void CuMJCardsInRival::anGang(uint8_t code)
{
    m_drawn = kNone;
    // The drawn tile and three standing ones make the kong, so 13 become 10. The test keeps the
    // subtraction from wrapping.
    if (m_standing < 3) {
        NZ_ERROR(kRivalLog, "[Error]CuMJCardsInRival::anGang()->m_cardsAmount is not enough for anGang! \n");
        return;
    }
    m_standing -= 3;
    if (const int e = firstEmptyMeld(10); e >= 0) {
        std::fill_n(m_melds.begin() + e, 3, CuMJCardsInHand::kFaceDown);
        m_melds[kKongTile + e / 3] = code;
    }
    m_events->speakVoice(kConcealedKongVoice);
    NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::anGang()-> anGang[%d] \n", m_position, code);
}

void CuMJCardsInRival::cutDownOutOne()
{
    if (const uint8_t code = mjrows::removeLastDiscard(m_discards); code != kNone)
        NZ_TRACE(kRivalLog, "CuMJCardsInRival[%d]::cutDownOutOne()-> cutDownOutCard[%d] \n", m_position, code);
}

void CuMJCardsInRival::showCards(const uint8_t* tiles, uint8_t n)
{
    if (!tiles)
        return;
    int c = 0;
    while (c < n && tiles[c] != kNone)
        ++c;
    // With two sets down, eight tiles put six into entries 6 to 11 and the last two into 16 and
    // 17. Fewer than two lay nothing open.
    if (c >= 2) {
        int e = firstEmptyMeld(10);
        for (int i = 0; i < c - 2 && e >= 0 && e < 12; ++i)
            m_melds[e++] = tiles[i];
        m_melds[16] = tiles[c - 2];
        m_melds[17] = tiles[c - 1];
    }
    m_standing = 0;
    m_drawn = kNone;
}

void CuMJCardsInRival::appendDiscard(uint8_t code)
{
    // After the last discard held, not into a gap a claim left.
    int after = 0;
    // With entries 0, 1 and 3 held, the tile goes to 4 and the count becomes 5, which is one past
    // the last tile and not the number held.
    for (int s = 0; s < CuMJCardsInHand::kDiscardSlots; ++s)
        if (m_discards[s] != kNone)
            after = s + 1;
    if (after >= CuMJCardsInHand::kDiscardSlots)
        return;
    m_discards[after] = code;
    m_discardCount = static_cast<uint8_t>(after + 1);
}

bool CuMJCardsInRival::addDiscard(uint8_t code)
{
    return mjrows::addDiscard(m_discards, m_discardCount, code);
}

bool CuMJCardsInRival::setDiscards(const uint8_t* tiles, uint8_t n)
{
    if (!tiles || n > CuMJCardsInHand::kDiscardSlots)
        return false;
    auto free = std::find(m_discards.begin(), m_discards.begin() + (CuMJCardsInHand::kDiscardSlots + 1 - n), kNone);
    if (free != m_discards.begin() + (CuMJCardsInHand::kDiscardSlots + 1 - n))
        std::copy_n(tiles, n, free);
    // Counted from the row and not taken from n, because new tiles go behind those already held: 3
    // held and 5 added give 8.
    m_discardCount = static_cast<uint8_t>(
        std::find(m_discards.begin(), m_discards.end(), kNone) - m_discards.begin());
    return true;
}

bool CuMJCardsInRival::restoreMelds(const uint8_t* pairs, bool hasDrawn)
{
    if (!pairs)
        return false;
    // Thirteen standing tiles less three for every set laid down.
    m_standing = static_cast<uint8_t>(13 - 3 * mjrows::restoreMelds(m_melds, pairs));
    // deliverOne also sets the turn mark, so a restored drawn tile makes this the player on turn.
    if (hasDrawn)
        deliverOne();
    return true;
}
