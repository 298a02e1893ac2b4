/*
 * Keeps the own player's tiles and applies the game's moves to them. Tiles arrive through the deal
 * buffer, as single draws or from a reconnect snapshot; they leave through playOut and played, or
 * move to the laid-down sets through peng and gang. These moves lean on sortAndRelayout, which
 * puts equal tiles side by side and empty slots last, so claims can compare neighbouring slots and
 * loops can stop at an empty one. A clicked tile waits in m_pending until it is confirmed or put
 * back.
 */
#include "pavilion/game/CuMJCardsInHand.h"

#include "pavilion/game/MjTileRows.h"

#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"

#include <algorithm>

namespace {
constexpr NzFoundation::CzLogCategory kHandLog =
    NzFoundation::logCategory(NzFoundation::LogArea::Mahjong, NzFoundation::LogModule::TilesInHand);
constexpr uint8_t kPengVoice = 60;
constexpr uint8_t kKongVoice = 61;
constexpr uint8_t kConcealedKongVoice = 66;
}

// A null sink is replaced by the silent member, so m_events can be called without a check.
CuMJCardsInHand::CuMJCardsInHand(IuMJHandEvents* events) : m_events(events ? events : &m_silent)
{
    reset();
}

void CuMJCardsInHand::reset()
{
    m_cards.fill(kNone);
    m_dealBuffer.fill(kNone);
    m_melds.fill(kNone);
    m_anGang.fill(kNone);
    m_pengGang.fill(kNone);
    m_discards.fill(kNone);
    m_discardCount = 0;
    m_wild1 = m_wild2 = m_drawnIndex = m_pending = kNone;
    sortAndRelayout();
    m_kongKind = 0;
    m_firstTurn = 1;
    m_winCheckDisabled = 0;
    m_firedRule = 0;
    m_limits.minMultiplier = 2;
    NZ_TRACE(kHandLog, "CuMJCardsInHand::reset()->Cards reset. \n");
}

void CuMJCardsInHand::setWildcards(uint8_t a, uint8_t b)
{
    m_wild1 = a;
    m_wild2 = b;
}

// Wildcards first (ascending), then the other tiles ascending; empty slots last.
void CuMJCardsInHand::sortAndRelayout()
{
    const std::array<uint8_t, kSlots> aside = m_cards;
    m_cards.fill(kNone);
    size_t n = 0;
    std::array<uint8_t, kSlots> rest{};
    size_t restCount = 0;
    for (uint8_t code : aside) {
        // An unset wildcard is kNone too, so without the first test empty slots would be sorted to
        // the front. With wildcard 5, the slots 9, 5, empty, 2 become 5, 2, 9, empty.
        if (code != kNone && (code == m_wild1 || code == m_wild2))
            m_cards[n++] = code;
        else
            rest[restCount++] = code;
    }
    std::sort(m_cards.begin(), m_cards.begin() + n);
    std::sort(rest.begin(), rest.begin() + restCount);
    std::copy(rest.begin(), rest.begin() + restCount, m_cards.begin() + n);
}

uint8_t CuMJCardsInHand::heldCount() const
{
    return static_cast<uint8_t>(std::count_if(m_cards.begin(), m_cards.end(), [](uint8_t c) { return c != kNone; }));
}

int CuMJCardsInHand::firstSlotOf(uint8_t code) const
{
    auto it = std::find(m_cards.begin(), m_cards.end(), code);
    return it == m_cards.end() ? -1 : static_cast<int>(it - m_cards.begin());
}

int CuMJCardsInHand::firstEmptyMeld(int limit) const
{
    return mjrows::firstEmptyMeld(m_melds, limit);
}

void CuMJCardsInHand::appendDeal(const uint8_t* tiles, uint8_t n)
{
    auto free = std::find(m_dealBuffer.begin(), m_dealBuffer.end(), kNone);
    if (!tiles || free == m_dealBuffer.end())
        return;
    // Tiles beyond the free room are dropped: with 12 buffered and 4 coming, 2 are copied.
    const size_t room = static_cast<size_t>(m_dealBuffer.end() - free);
    std::copy_n(tiles, std::min<size_t>(room, n), free);
}

void CuMJCardsInHand::flushDeal()
{
    // A filled last slot means 14 tiles were dealt; passing 14 sets the turn flag and marks slot
    // 13 as drawn.
    addToHand(m_dealBuffer.data(), m_dealBuffer[kSlots - 1] != kNone ? 14 : 13);
    m_dealBuffer.fill(kNone);
}

bool CuMJCardsInHand::addToHand(uint8_t code)
{
    if (!isTile(code))
        return false;
    NZ_TRACE(kHandLog, "CuMJCardsInHand::addToHand[%d] \n", code);
    m_events->setTurn(true);
    // Sorting first closes gaps, so the new tile lands right behind the sorted ones. It stays
    // unsorted there, with m_drawnIndex pointing at it.
    sortAndRelayout();
    const int slot = firstSlotOf(kNone);
    if (slot >= 0) {
        m_cards[slot] = code;
        m_drawnIndex = static_cast<uint8_t>(slot);
    }
    return true;
}

void CuMJCardsInHand::addToHand(const uint8_t* tiles, uint8_t n)
{
    if (!tiles)
        return;
    NZ_TRACE(kHandLog, "CuMJCardsInHand::addToHand Array: \n");
    m_events->setTurn(n > 13);
    // Counting the room up front keeps firstSlotOf from returning -1 as an index below.
    uint8_t room = static_cast<uint8_t>(kSlots - heldCount());
    for (uint8_t i = 0; i < n && room > 0; ++i) {
        const int slot = firstSlotOf(kNone);
        m_cards[slot] = tiles[i];
        --room;
    }
    if (n == kSlots)
        m_drawnIndex = kSlots - 1;
    sortAndRelayout();
}

void CuMJCardsInHand::playOut(uint8_t slot)
{
    if (slot >= kSlots)
        return;
    m_events->speakCard(m_cards[slot]);
    m_events->setTurn(false);
    m_pending = m_cards[slot];
    m_cards[slot] = kNone;
    sortAndRelayout();
    m_kongKind = 0;
}

// Puts the tile back like a fresh draw, in the drawn slot and with the turn flag set.
// restorePending goes on to sort it in and clear the drawn index.
void CuMJCardsInHand::takeBackPending()
{
    if (m_pending == kNone)
        return;
    addToHand(m_pending);
    m_pending = kNone;
}

bool CuMJCardsInHand::restorePending()
{
    if (m_pending == kNone)
        return false;
    addToHand(m_pending);
    sortAndRelayout();
    m_drawnIndex = kNone;
    m_pending = kNone;
    return true;
}

void CuMJCardsInHand::played(uint8_t code)
{
    // With a tile pending, playOut has already taken it from the hand, and removing code here
    // would cost a second copy.
    if (m_pending == kNone) {
        NZ_TRACE(kHandLog, "CuMJCardsInHand::played()->Play out card[%d]. \n", code);
        if (const int slot = firstSlotOf(code); slot >= 0 && code != kNone)
            m_cards[slot] = kNone;
        sortAndRelayout();
    }
    addDiscard(code);
    m_pending = kNone;
    m_events->setTurn(false);
    m_kongKind = 0;
    m_firstTurn = 0;
}

void CuMJCardsInHand::cutDownOneOfOut()
{
    if (const uint8_t code = mjrows::removeLastDiscard(m_discards); code != kNone)
        NZ_TRACE(kHandLog, "CuMJCardsInHand::cutDownOneOfOut() ->OutCard %d is cutDown!", code);
}

bool CuMJCardsInHand::peng(uint8_t code)
{
    const int i = firstSlotOf(code);
    // Two copies must stand in the hand; the claimed discard is the third. The bound on i keeps i
    // + 1 inside the 14 slots.
    if (code == kNone || i < 0 || i >= 13 || m_cards[i + 1] != code)
        return false;
    NZ_TRACE(kHandLog, "CuMJCardsInHand::peng(%d) success \n", code);
    m_events->setTurn(true);
    if (const int e = firstEmptyMeld(10); e >= 0) {
        std::fill_n(m_melds.begin() + e, 3, code);
        m_cards[i] = m_cards[i + 1] = kNone;
    }
    sortAndRelayout();
    m_events->speakVoice(kPengVoice);
    return true;
}

bool CuMJCardsInHand::anKeMingGang(uint8_t code)
{
    const int i = firstSlotOf(code);
    if (code == kNone || i < 0 || i >= 12 || m_cards[i + 1] != code || m_cards[i + 2] != code)
        return false;
    NZ_TRACE(kHandLog, "CuMJCardsInHand::anKeMingGang(%d) success \n", code);
    m_kongKind = 1;
    // The bound on e leaves three entries before the kong tiles begin at 12. With e = 6 the set
    // fills 6, 7 and 8, and the fourth tile goes to 12 + 6 / 3 = 14.
    if (const int e = firstEmptyMeld(12); e >= 0 && e < 10) {
        std::fill_n(m_melds.begin() + e, 3, code);
        m_melds[kKongTile + e / 3] = code;
    }
    m_cards[i] = m_cards[i + 1] = m_cards[i + 2] = kNone;
    sortAndRelayout();
    return true;
}

bool CuMJCardsInHand::concealedKong(uint8_t code)
{
    for (int i = 0; i <= 10 && m_cards[i] != kNone && m_cards[i + 3] != kNone; ++i) {
        if (m_cards[i] != code || m_cards[i + 1] != code || m_cards[i + 2] != code)
            continue;
        // The fourth copy is either sorted in beside the others or still in the drawn slot. With 5
        // 5 5 9 sorted and a 5 drawn into slot 4, the neighbour is 9 and the drawn slot supplies
        // it.
        int fourth = -1;
        if (m_cards[i + 3] == code)
            fourth = i + 3;
        else if (m_drawnIndex < kSlots && m_cards[m_drawnIndex] == code)
            fourth = m_drawnIndex;
        if (fourth < 0)
            continue;
        m_cards[fourth] = kNone;
        m_kongKind = 2;
        NZ_TRACE(kHandLog, "CuMJCardsInHand::anGang(%d) success \n", code);
        m_cards[i] = m_cards[i + 1] = m_cards[i + 2] = kNone;
        if (const int e = firstEmptyMeld(12); e >= 0 && e < 10) {
            std::fill_n(m_melds.begin() + e, 3, kFaceDown);
            // The three set entries hold the face-down code, so this entry is what still tells
            // which tile the kong is.
            m_melds[kKongTile + e / 3] = code;
        }
        sortAndRelayout();
        m_events->speakVoice(kConcealedKongVoice);
        return true;
    }
    return false;
}

bool CuMJCardsInHand::gang(uint8_t code)
{
    if (code == kNone)
        return false;
    int held = 0;
    // Kong tiles from entry 12 on are not counted, so a kong weighs three like a peng. One set and
    // 10 standing tiles give 13, a claim on a discard; with 11 standing it is 14, a kong from the
    // own tiles. Other totals make no kong.
    for (int e = 0; e < 12 && m_melds[e] != kNone; ++e)
        ++held;
    for (int s = 0; s < kSlots && m_cards[s] != kNone; ++s)
        ++held;
    bool made = false;
    if (held == 13) {
        made = anKeMingGang(code);
        if (made)
            m_events->speakVoice(kKongVoice);
    } else if (held == 14) {
        // An added kong on an own peng, then a concealed one.
        for (int s = 0; s <= 9 && m_melds[s] != kNone; s += 3) {
            const int slot = firstSlotOf(code);
            if (m_melds[s] != code || m_melds[s + 1] != code || m_melds[s + 2] != code || slot < 0)
                continue;
            NZ_TRACE(kHandLog, "CuMJCardsInHand::pengGang(%d) success \n", code);
            m_kongKind = 1;
            m_melds[kKongTile + s / 3] = code;
            m_cards[slot] = kNone;
            sortAndRelayout();
            m_events->speakVoice(kKongVoice);
            made = true;
        }
        // The call stands left of || so that it runs even when an added kong was made.
        made = concealedKong(code) || made;
    }
    if (made)
        m_events->setTurn(true);
    return made;
}

void CuMJCardsInHand::showAllCard()
{
    if (m_cards[0] == kNone)
        return;
    const int n = heldCount();
    if (n == 1) {
        m_melds[17] = m_cards[0];
    } else {
        // The last two tiles get entries 16 and 17; the rest fill free set entries and stop before
        // the kong tiles. With three sets down and five tiles standing, three go to 9, 10 and 11.
        if (isTile(m_cards[n - 2]))
            m_melds[16] = m_cards[n - 2];
        if (isTile(m_cards[n - 1]))
            m_melds[17] = m_cards[n - 1];
        int e = firstEmptyMeld(12);
        for (int i = 0; i < n - 2 && e >= 0 && e < 12; ++i)
            m_melds[e++] = m_cards[i];
    }
    NZ_TRACE(kHandLog, "CuMJCardsInHand::showAllCard()-> LayDownCards: \n");
    std::fill_n(m_cards.begin(), n, kNone);
    sortAndRelayout();
}

uint8_t CuMJCardsInHand::findAnGangCards(uint32_t wallLeft)
{
    // This return leaves m_anGang as it was, so the count, not the array, tells whether there are
    // candidates.
    if (wallLeft < 2)
        return 0;
    m_anGang.fill(kNone);
    uint8_t found = 0;
    for (int i = 0; i < 11 && m_cards[i + 3] != kNone && found < 4; ++i) {
        const uint8_t c = m_cards[i];
        if (c != m_cards[i + 1] || c != m_cards[i + 2])
            continue;
        if (m_cards[i + 3] == c || (m_drawnIndex < kSlots && m_cards[m_drawnIndex] == c))
            m_anGang[found++] = c;
    }
    return found;
}

uint8_t CuMJCardsInHand::findPengGangCards(uint32_t wallLeft)
{
    if (wallLeft < 2)
        return 0;
    m_pengGang.fill(kNone);
    uint8_t found = 0;
    for (uint8_t tile : m_cards) {
        if (tile == kNone)
            continue;
        // peng lays three equal codes, so comparing a set's first entry is enough.
        for (int s = 0; s <= 9 && m_melds[s] != kNone && found < 4; s += 3)
            if (m_melds[s] == tile)
                m_pengGang[found++] = tile;
    }
    return found;
}

// Zero is also the answer for an empty hand or one of wildcards alone, so it does not prove that
// slot 0 holds a plain tile.
uint8_t CuMJCardsInHand::lastPlainIndex() const
{
    for (int i = kSlots - 1; i >= 0; --i)
        if (m_cards[i] != kNone && m_cards[i] != m_wild1 && m_cards[i] != m_wild2)
            return static_cast<uint8_t>(i);
    return 0;
}

uint8_t CuMJCardsInHand::lastTileIfComplete() const
{
    const int n = heldCount();
    // Each set laid down takes three tiles from the standing ones, so a hand with its extra tile
    // has 14, 11, 8, 5 or 2. For 13, (13 - 1) % 3 is 0 and the result is kNone.
    return n > 0 && (n - 1) % 3 == 1 ? m_cards[n - 1] : kNone;
}

bool CuMJCardsInHand::resetInfoAddToHand(const uint8_t* tiles)
{
    if (!tiles || tiles[0] == kNone) {
        NZ_ERROR(kHandLog, "[Error]CuMJCardsInHand::resetInfoAddToHand()-> p_cardsInHand[0] == 255! \n");
        return false;
    }
    uint8_t n = 0;
    while (n < kSlots && tiles[n] != kNone)
        ++n;
    // 14 tiles give index 13 and 11 give 10, the last tile passed in. Otherwise it is the first
    // free slot, which stays below kSlots because 14 takes the other branch.
    m_drawnIndex = n % 3 == 2 ? n - 1 : n;
    m_cards.fill(kNone);
    std::copy_n(tiles, n, m_cards.begin());
    sortAndRelayout();
    return true;
}

bool CuMJCardsInHand::restoreMelds(const uint8_t* pairs)
{
    if (!pairs)
        return false;
    mjrows::restoreMelds(m_melds, pairs);
    return true;
}

bool CuMJCardsInHand::setDiscards(const uint8_t* tiles, uint8_t n)
{
    if (!tiles || n > kDiscardSlots)
        return false;
    // Entries past n keep what they held; after a reset they are empty.
    std::copy_n(tiles, n, m_discards.begin());
    m_discardCount = n;
    return true;
}

bool CuMJCardsInHand::addDiscard(uint8_t code)
{
    return mjrows::addDiscard(m_discards, m_discardCount, code);
}

bool CuMJCardsInHand::isHuPai(uint32_t ownUserId, uint32_t dealerUserId)
{
    pavilion::CgMjWinTestInput input;
    input.tiles = m_cards;
    input.wildcard1 = m_wild1;
    input.wildcard2 = m_wild2;
    input.kongKind = m_kongKind;
    input.firstTurn = m_firstTurn != 0;
    input.winCheckDisabled = m_winCheckDisabled != 0;
    input.ownUserId = ownUserId;
    input.dealerUserId = dealerUserId;
    input.firedRule = m_firedRule;
    const pavilion::CgMjWinVerdict verdict = pavilion::CgMjWinTest::isHuPai(input, m_rules, m_limits);
    // The check changes state: the fired rule and first-turn mark are stored and become inputs of
    // the next check.
    m_firedRule = verdict.firedRule;
    m_firstTurn = verdict.firstTurn ? 1 : 0;
    return verdict.win;
}
