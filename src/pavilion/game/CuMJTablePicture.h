/*
 * Passes most operations straight to the hand, rival or wall they concern, and keeps a few values
 * of its own: the last discarder, table state, back style and input block. Operations that touch
 * several parts at once, such as format or the restore after a reconnect, are in the source file.
 * Commands come in through the IuMJTable overrides, and the drawing side reads the result through
 * the accessors below them.
 */
#pragma once
// The game picture of the mahjong table: the own hand, the three rival hands
// and the wall, kept as the command handlers change them through the table's
// operations. The headless program keeps it so its own win and kong checks
// see the real hand; the 3D table draws from it.

#include "pavilion/game/CuMJCardsInHand.h"
#include "pavilion/game/CuMJCardsInRival.h"
#include "pavilion/game/CuMJCardsOnTable.h"
#include "pavilion/game/IuMJTable.h"

class CuMJGameContext;

// Operations of IuMJTable not overridden here, such as dialogs, effects and sound, keep the base's
// empty bodies, so calling them on the picture changes nothing.
class CuMJTablePicture : public IuMJTable {
public:
    // One past the last valid position (0 to 3), so cutDownOneOfOut matches no row.
    static constexpr uint8_t kNoDiscarder = 4;

    CuMJTablePicture();

    // The context whose seats place the rivals; set before the first command.
    void setContext(const CuMJGameContext* context) { m_context = context; }
    // Hands the same receiver to the own hand and all three rivals; the picture keeps no pointer
    // to it.
    void setHandEvents(IuMJHandEvents* events);

    void reset() override;
    void resetWhenOneQuit() override;
    bool setDealerWallSide(uint32_t dealer) override;
    void setBackStyleAll(uint8_t style) override { m_backStyle = style; }
    void setTableState(uint8_t state) override { m_tableState = state; }
    void format() override;
    void cutDownOneOfOut() override;
    bool isNoneSuccess() override;
    // Stored unchecked: 0 is the player and 1 to 3 the MjRival values. cutDownOneOfOut later picks
    // the row from it, so it must be set before a claim removes the tile.
    void setLastDiscarder(uint8_t position) override { m_lastDiscarder = position; }
    void setDiceWildWhenDoubleWeight(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2) override;
    void setDiceWildAndCardRemoveOnTable(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2,
                                         uint8_t fromStart, uint8_t fromEnd) override;
    void setAllCardsAndSigh(const CmRetrieveCurrMJSetInfoOp& snapshot) override;
    // Either flag blocks input, so (false, true) still blocks. It takes (false, false) or
    // resetWhenOneQuit to lift it.
    void setTakeOver(bool on, bool forced) override { m_inputBlocked = on || forced; }

    void handSetWildcards(uint8_t w1, uint8_t w2) override { m_hand.setWildcards(w1, w2); }
    void handAppendDeal(const uint8_t* tiles, uint8_t n) override { m_hand.appendDeal(tiles, n); }
    void handAddToHand(uint8_t tile) override { m_hand.addToHand(tile); }
    bool handRestorePending() override { return m_hand.restorePending(); }
    void handPlayed(uint8_t tile) override { m_hand.played(tile); }
    bool handPeng(uint8_t tile) override { return m_hand.peng(tile); }
    bool handGang(uint8_t tile) override { return m_hand.gang(tile); }
    // Both kong searches pass the wall's present count to the hand, so the wall must be up to date
    // before they are called.
    uint8_t handFindAnGangCards(uint8_t* out) override;
    uint8_t handFindPengGangCards(uint8_t* out) override;
    bool handIsHuPai() override;
    uint16_t handFiredRule() override { return m_hand.firedRule(); }
    void handDisableWinCheck() override { m_hand.disableWinCheck(); }
    void handShowAllCard() override { m_hand.showAllCard(); }
    void handSetMinMultiplier(uint32_t m) override { m_hand.setMinMultiplier(m); }
    void handSetAllowedRules(const uint32_t* ids, uint32_t n) override { m_hand.setAllowedRules(ids, n); }

    // The rival operations index through rival(), so r must be one of the three MjRival values.
    void rivalDeliverOne(MjRival r) override { rival(r).deliverOne(); }
    void rivalPlayOut(MjRival r, uint8_t tile) override { rival(r).playOut(tile); }
    void rivalPeng(MjRival r, uint8_t tile) override { rival(r).peng(tile); }
    void rivalMingGang(MjRival r, uint8_t tile) override { rival(r).mingGang(tile); }
    void rivalAnGang(MjRival r, uint8_t tile) override { rival(r).anGang(tile); }
    void rivalSetFailed(MjRival r) override { rival(r).setFailed(true); }
    void rivalShowCards(MjRival r, const uint8_t* tiles, uint8_t n) override { rival(r).showCards(tiles, n); }
    void rivalVerified(MjRival r) override { rival(r).setVerified(true); }

    // Wall changes are separate from hand changes: handAddToHand and rivalDeliverOne do not take a
    // tile from the wall, so the caller has to make both calls.
    void wallTakeOne() override { m_wall.takeOne(); }
    void wallTakeOneForGang() override { m_wall.takeOneForGang(); }
    void wallSetDice(uint8_t throw1, uint8_t throw2) override { m_wall.setDice(throw1, throw2); }
    void wallSetWildcard(uint8_t w1, uint8_t throw3) override { m_wall.setWildcard(w1, throw3); }

    // What the table draws.
    CuMJCardsInHand& hand() { return m_hand; }
    const CuMJCardsInHand& hand() const { return m_hand; }
    // Right (1) is index 0 and Left (3) is index 2. There is no range check, so a position of 0,
    // the player, must not be cast and passed here.
    CuMJCardsInRival& rival(MjRival r) { return m_rivals[static_cast<int>(r) - 1]; }
    const CuMJCardsInRival& rival(MjRival r) const { return m_rivals[static_cast<int>(r) - 1]; }
    const CuMJCardsOnTable& wall() const { return m_wall; }
    uint8_t lastDiscarder() const { return m_lastDiscarder; }
    uint8_t tableState() const { return m_tableState; }
    uint8_t backStyle() const { return m_backStyle; }
    bool inputBlocked() const { return m_inputBlocked; }

private:
    // The rival of a user, or null for the player and for users not seated.
    CuMJCardsInRival* rivalOfUser(uint32_t userId);

    // Not owned, and read at the time of each lookup, so it must outlive its use here. Null is
    // allowed.
    const CuMJGameContext* m_context = nullptr;
    CuMJCardsInHand m_hand;
    // In MjRival order: Right, Front, Left.
    CuMJCardsInRival m_rivals[3];
    CuMJCardsOnTable m_wall;
    uint8_t m_lastDiscarder = kNoDiscarder;
    uint8_t m_tableState = 0;
    uint8_t m_backStyle = 0;
    // Not cleared by reset, so a block carries over into the next hand.
    bool m_inputBlocked = false;
};
