#pragma once
// What the mahjong command handlers ask of the table on screen: the frame, the
// table view's game operations, the turn clock, the dialogs, the own hand, the
// rival hands, the wall and dice, the control bar, sound and the side views.
// The 3D table implements it; this base does nothing and answers "no", which
// is the null table the headless program and the tests run on. Every call is
// made on the UI thread.

#include <cstdint>
#include <string>

class CmRetrieveCurrMJSetInfoOp;
class CmGameRecordList;
class CmRetrieveHistoryRecordListOp;

// Rival positions relative to the player.
enum class MjRival : uint8_t { Right = 1, Front = 2, Left = 3 };

class IuMJTable {
public:
    virtual ~IuMJTable() = default;

    // Frame and modal questions.
    virtual void showFrame(bool /*show*/) {}
    virtual void showFrameNormal() {}
    virtual void minimiseFrame() {}
    virtual void hideFrame() {}
    // The player took a seat: the next showFrame (true) brings the table in front, whatever it is now.
    virtual void tableSeated() {}
    virtual void closeFrame() {}
    virtual void flashTaskbar() {}
    virtual void messageBox(const std::u16string& /*text*/, const std::u16string& /*title*/) {}
    virtual void openMatchDialog(uint32_t /*boxId*/, const std::u16string& /*order*/, const std::u16string& /*query*/,
                                 const std::u16string& /*users*/) {}
    // The connection broke: true to reconnect, false to quit.
    virtual bool askReconnect() { return true; }

    // Table view game operations.
    virtual void reset() {}
    virtual void resetWhenOneQuit() {}
    virtual void setIdAndLoopNum(uint32_t /*dealer*/, const uint32_t* /*seats*/, uint16_t /*wind*/, uint16_t /*hand*/) {}
    virtual void setSeatWinds(uint16_t /*wind*/, uint8_t /*ownSeat*/) {}
    virtual bool setDealerWallSide(uint32_t /*dealer*/) { return false; }
    virtual void setBackStyleAll(uint8_t /*style*/) {}
    virtual void setTableState(uint8_t /*state*/) {}
    virtual void setSeatPanelVisible(uint32_t /*user*/, bool /*visible*/) {}
    virtual void clearSeatLabels(uint32_t /*user*/) {}
    virtual void showOwnLabels() {}
    virtual void setTurnClock(uint16_t /*seconds*/, uint8_t /*type*/) {}
    // Type 3 (discard) and 4 (claim) run for less than the time-out given
    // (CuMJHandlers::clockSeconds); the others for the seconds given.
    virtual void startTurnClock(uint16_t /*seconds*/, uint8_t /*type*/) {}
    virtual void stopTurnClock() {}
    virtual void hideTurnClock() {}
    virtual void format() {}
    virtual void cutDownOneOfOut() {}
    virtual bool isNoneSuccess() { return false; }
    virtual void hideClaimDialogs() {}
    virtual void setLastDiscarder(uint8_t /*position*/) {}
    virtual void setDiceWildWhenDoubleWeight(const uint8_t* /*dice*/, uint8_t /*throw3*/, uint8_t /*w1*/, uint8_t /*w2*/) {}
    virtual void setDiceWildAndCardRemoveOnTable(const uint8_t* /*dice*/, uint8_t /*throw3*/, uint8_t /*w1*/,
                                                 uint8_t /*w2*/, uint8_t /*fromStart*/, uint8_t /*fromEnd*/) {}
    virtual void setAllCardsAndSigh(const CmRetrieveCurrMJSetInfoOp& /*snapshot*/) {}
    virtual void setTakeOver(bool /*on*/, bool /*forced*/) {}
    virtual void setChatEnabled(bool /*enabled*/) {}
    virtual void connectChat(uint32_t /*room*/) {}
    virtual void setChatNickname(const std::u16string& /*name*/) {}
    virtual void setChatRoom(uint32_t /*room*/) {}
    virtual void startPlayerList() {}
    virtual void clearPlayerList() {}

    // Effects.
    virtual bool playPengEffect(uint32_t /*user*/) { return false; }
    virtual bool playGangEffect(uint32_t /*user*/) { return false; }
    virtual bool playXiangGongEffect(uint32_t /*user*/) { return false; }
    virtual bool playHuEffect(uint32_t /*user*/) { return false; }
    virtual bool playZuoZhuangEffect(uint32_t /*user*/) { return false; }
    virtual bool playLaZhuangEffect(uint32_t /*user*/) { return false; }
    virtual bool playZaiLaYiXiaEffect(uint32_t /*user*/) { return false; }
    virtual void playLiuJuEffect() {}

    // Dialogs.
    virtual void showStartButton(bool /*show*/) {}
    virtual void showReconnectNotice(bool /*show*/) {}
    virtual void offerZuoZhuang() {}
    virtual void offerLaZhuang() {}
    virtual void offerZaiLa() {}
    virtual void hideDoubleWeight() {}
    virtual void offerPeng() {}
    virtual void offerPengGang() {}
    virtual void offerHu() {}
    virtual void clearClaimVisible() {}
    virtual bool claimVisible() { return false; }
    virtual void setKongCandidates(const uint8_t* /*concealed*/, uint8_t /*n*/, const uint8_t* /*added*/, uint8_t /*m*/) {}
    virtual void showWildcards(uint8_t /*w1*/, uint8_t /*w2*/) {}

    // The own hand.
    virtual void handSetWildcards(uint8_t /*w1*/, uint8_t /*w2*/) {}
    virtual void handAppendDeal(const uint8_t* /*tiles*/, uint8_t /*n*/) {}
    virtual void handAddToHand(uint8_t /*tile*/) {}
    virtual bool handRestorePending() { return false; }
    virtual void handPlayed(uint8_t /*tile*/) {}
    virtual bool handPeng(uint8_t /*tile*/) { return false; }
    virtual bool handGang(uint8_t /*tile*/) { return false; }
    // Fill up to four candidates; the count.
    virtual uint8_t handFindAnGangCards(uint8_t* /*out*/) { return 0; }
    virtual uint8_t handFindPengGangCards(uint8_t* /*out*/) { return 0; }
    virtual bool handIsHuPai() { return false; }
    virtual uint16_t handFiredRule() { return 0; }
    virtual void handDisableWinCheck() {}
    virtual void handShowAllCard() {}
    virtual void handSpeakWin(uint32_t /*winner*/, uint16_t /*rule*/, uint8_t /*flags*/) {}
    virtual void handSetMinMultiplier(uint32_t /*m*/) {}
    virtual void handSetAllowedRules(const uint32_t* /*ids*/, uint32_t /*n*/) {}

    // Rival hands and labels.
    virtual void rivalDeliverOne(MjRival) {}
    virtual void rivalPlayOut(MjRival, uint8_t /*tile*/) {}
    virtual void rivalPeng(MjRival, uint8_t /*tile*/) {}
    virtual void rivalMingGang(MjRival, uint8_t /*tile*/) {}
    virtual void rivalAnGang(MjRival, uint8_t /*tile*/) {}
    virtual void rivalSetFailed(MjRival) {}
    virtual void rivalShowCards(MjRival, const uint8_t* /*tiles*/, uint8_t /*n*/) {}
    virtual void rivalSlang(MjRival, const std::u16string& /*text*/, uint8_t /*index*/) {}
    virtual void rivalVerified(MjRival) {}
    virtual void rivalLabels(MjRival, const std::u16string& /*name*/, int64_t /*wealth*/, uint32_t /*honour*/,
                             int32_t /*model*/) {}

    // Wall and dice.
    virtual void wallTakeOne() {}
    virtual void wallTakeOneForGang() {}
    virtual void wallSetDice(uint8_t /*throw1*/, uint8_t /*throw2*/) {}
    virtual void wallSetWildcard(uint8_t /*w1*/, uint8_t /*throw3*/) {}
    virtual void diceThrow(uint8_t /*index*/, uint8_t /*sum*/) {}

    // Control bar, sound, side views.
    virtual void barSetFailed(bool /*failed*/) {}
    virtual void barLabels(const std::u16string& /*name*/, int64_t /*wealth*/, uint32_t /*honour*/) {}
    virtual void speakCard(uint8_t /*code*/, bool /*male*/, uint8_t /*seat*/) {}
    virtual void playSlang(bool /*male*/, uint8_t /*seat*/, uint8_t /*index*/) {}
    virtual void setRecordList(const CmGameRecordList& /*list*/) {}
    virtual void setHistory(const CmRetrieveHistoryRecordListOp& /*list*/) {}
};
