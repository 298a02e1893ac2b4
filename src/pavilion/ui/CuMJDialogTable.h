#pragma once
// The table's operations on the game picture and on the dialogs, panels,
// clock and dice over the 3D tiles: the command handlers change the tiles as
// before and, here, also what the player sees and answers. The frame's table
// adds the frame's own operations.

#include "pavilion/side/CuMJSideTable.h"
#include "pavilion/ui/CuMJTableDialogs.h"

class CuMJDialogTable : public CuMJSideTable {
    // What the dialogs sit on; each operation here runs the base's first.
    using Base = CuMJSideTable;

public:
    explicit CuMJDialogTable(platform::window::Window* frame = nullptr);

    // The context of the seats and of the requests the dialogs send.
    void attachContext(CuMJGameContext* context);
    CuMJTableDialogs& dialogs() { return m_dialogs; }
    // The player discards the tile in this hand slot while it is his turn:
    // the tile waits for the server's echo; a send that fails gives it back
    // and logs failLog. False when nothing was sent.
    bool discardSlot(uint8_t slot, const char* failLog);
    // The table's message filter: the side table's, and the right button,
    // which does nothing at this table: outside take-over no window of the
    // program hears its press or its release (a row of the player list is
    // not selected by it). Under take-over it goes where it would.
    bool preTranslateMessage(platform::window::Message& message) override;

    void reset() override;
    void resetWhenOneQuit() override;
    void setIdAndLoopNum(uint32_t dealer, const uint32_t* seats, uint16_t wind, uint16_t hand) override;
    void setSeatWinds(uint16_t wind, uint8_t ownSeat) override;
    void setSeatPanelVisible(uint32_t user, bool visible) override { m_dialogs.setSeatPanelVisible(user, visible); }
    void clearSeatLabels(uint32_t user) override { m_dialogs.clearSeatLabels(user); }
    void setTurnClock(uint16_t seconds, uint8_t type) override { m_dialogs.setTurnClock(seconds, type); }
    void startTurnClock(uint16_t seconds, uint8_t type) override;
    void stopTurnClock() override { m_dialogs.stopTurnClock(); }
    void hideTurnClock() override { m_dialogs.hideTurnClock(); }
    void format() override;
    void hideClaimDialogs() override { m_dialogs.hideClaimDialogs(); }
    void setDiceWildWhenDoubleWeight(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2) override;
    void setDiceWildAndCardRemoveOnTable(const uint8_t* dice, uint8_t throw3, uint8_t w1, uint8_t w2,
                                         uint8_t fromStart, uint8_t fromEnd) override;
    void setAllCardsAndSigh(const CmRetrieveCurrMJSetInfoOp& snapshot) override;
    void setTakeOver(bool on, bool forced) override;

    bool playPengEffect(uint32_t user) override { return m_dialogs.playEffect(user, "peng"); }
    bool playGangEffect(uint32_t user) override { return m_dialogs.playEffect(user, "gang"); }
    bool playXiangGongEffect(uint32_t user) override { return m_dialogs.playEffect(user, "xianggong"); }
    bool playHuEffect(uint32_t user) override { return m_dialogs.playEffect(user, "hu"); }
    bool playZuoZhuangEffect(uint32_t user) override { return m_dialogs.playEffect(user, "zuozhuang"); }
    bool playLaZhuangEffect(uint32_t user) override { return m_dialogs.playEffect(user, "lazhuang"); }
    bool playZaiLaYiXiaEffect(uint32_t user) override { return m_dialogs.playEffect(user, "zailayixia"); }
    void playLiuJuEffect() override { m_dialogs.playLiuJu(); }

    void showStartButton(bool show) override;
    void showReconnectNotice(bool show) override { m_dialogs.reconnectNotice().SetVisible(show); }
    void offerZuoZhuang() override { m_dialogs.doublingDialog().offerZuoZhuang(); }
    void offerLaZhuang() override { m_dialogs.doublingDialog().offerLaZhuang(); }
    void offerZaiLa() override { m_dialogs.doublingDialog().offerZaiLa(); }
    void hideDoubleWeight() override { m_dialogs.doublingDialog().SetVisible(false); }
    void offerPeng() override { m_dialogs.claimDialog().offerPeng(); }
    void offerPengGang() override { m_dialogs.claimDialog().offerPengGang(); }
    void offerHu() override { m_dialogs.claimDialog().offerHu(); }
    void clearClaimVisible() override { m_dialogs.claimDialog().SetVisible(false); }
    bool claimVisible() override { return m_dialogs.claimDialog().GetVisible(); }
    void setKongCandidates(const uint8_t* concealed, uint8_t n, const uint8_t* added, uint8_t m) override
    {
        m_dialogs.setKongCandidates(concealed, n, added, m);
    }
    void showWildcards(uint8_t w1, uint8_t w2) override { m_dialogs.showWildcards(w1, w2); }

    void rivalSlang(MjRival r, const std::u16string& text, uint8_t index) override
    {
        Base::rivalSlang(r, text, index);
        m_dialogs.rivalSlang(r, text, index);
    }
    void rivalLabels(MjRival r, const std::u16string& name, int64_t wealth, uint32_t honour, int32_t model) override
    {
        m_dialogs.rivalLabels(r, name, wealth, honour, model);
    }
    void diceThrow(uint8_t index, uint8_t sum) override { m_dialogs.diceThrow(index, sum); }
    void barSetFailed(bool failed) override { m_dialogs.controlBar().setFailed(failed ? 1 : 0); }
    void barLabels(const std::u16string& name, int64_t wealth, uint32_t honour) override
    {
        m_dialogs.barLabels(name, wealth, honour);
    }
    void setRecordList(const CmGameRecordList& list) override { m_dialogs.setRecordList(list); }
    void setHistory(const CmRetrieveHistoryRecordListOp& list) override { m_dialogs.setHistory(list); }

private:
    CuMJGameContext* m_context = nullptr;
    CuMJTableDialogs m_dialogs{*this};
};
