/*
 * Routes a mahjong command from its run() to the matching virtual operation on one process-wide
 * handler. run() gives forward() the operation's member pointer, itself and a context built from
 * its arguments; forward() looks up the installed handler and calls the operation, whose bool
 * becomes run()'s result. The command is passed by mutable reference and the context by const
 * reference. Because the operations have default bodies, a misspelt override goes unnoticed unless
 * it is marked override.
 */
#pragma once
// The seam between the mahjong commands and the program that acts on them.
// Every mahjong command's run() hands the command to the handler installed
// here (the mahjong client installs its table; gamed may install its own) and
// does nothing, returning true, while none is installed. A handler overrides
// the operations it cares about; the others return true.

#include "foundation/messaging/CzCommand.h"

#include <cstdint>

// Names are enough here, since the operations take commands by reference; a handler includes the
// command headers whose fields it reads.
class CmClientGameCmd;
class CmVerifyRequest;
class CmPlayOneCard;
class CmCardPeng;
class CmHidenGangCmd;
class CmVisibleCardGangCmd;
class CmVisiblePengGangCmd;
class CmNoneSuccess;
class CmMJDoubleWeight;
class CmMJGiveUpDoubleWeight;
class CmMJGameSuccess;
class CmGiveUpCmd;
class CmRetrieveCurrMJSetInfo;
class CmRequestTakeOver;
class CmReleaseTakeOver;
class CmRetrieveHistoryRecordList;
class CmArrangeInfoOp;
class CmWaitVerifyRequest;
class CmVerifyInfo;
class CmBeginGameProcess;
class CmMjWinRuleLimit;
class CmMJDoubleWeightBegin;
class CmMJDoubleWeightOp;
class CmMJDoubleWeightEnd;
class CmShootDiceOp;
class CmWildCardOp;
class CmDeliverCardsOp;
class CmDeliverOneCard;
class CmDeliverOneCardToUser;
class CmPlayOneCardOp;
class CmChooseRuleFired;
class CmCardPengOp;
class CmHidenGangCmdOp;
class CmVisibleCardGangCmdOp;
class CmVisiblePengGangCmdOp;
class CmOneHidenGangCmd;
class CmOneVisibleCardGangCmd;
class CmOneVisiblePengGangCmd;
class CmHostFollow;
class CmFailToSuccessFlag;
class CmMJGameSuccessOp;
class CmNoneSuccessOp;
class CmMJShowOthersCards;
class CmGameRecordList;
class CmRequestTakeOverOp;
class CmReleaseTakeOverOp;
class CmObligateTakeOver;
class CmRetrieveHistoryRecordListOp;
class CmSlangMsgCmdOp;
class CmQuitGameOp;
class CmReconnectOp;
class CmRetrieveMJSetInfoWhenDoubleWeightOp;
class CmRetrieveCurrMJSetInfoOp;
class CmRetrieveShowResultMJSetInfoOp;

// What run() was given: the header's user id and the channel the command came on.
struct CgMjRunContext {
    // Filled by position from {userId, channel, pipe} in run(), so the order of the three fields
    // matters. This id comes with the command and is separate from an id among the command's own
    // fields, such as CmPlayOneCardOp::m_userId.
    uint32_t userId = 0;
    // The context releases neither this pointer nor the pipe. A handler that needs the values
    // after its operation returns copies them, since run() passes a temporary context.
    NzMessaging::CzMsgChannel* channel = nullptr;
    NzMessaging::CzPipeChannel* pipe = nullptr;
};

class IgMjCommandHandler {
public:
    // Virtual, so that deleting a handler through this base runs the derived destructor. install()
    // itself deletes nothing.
    virtual ~IgMjCommandHandler() = default;

    // The base of the game requests, when it arrives as itself.
    virtual bool onClientGameCmd(CmClientGameCmd&, const CgMjRunContext&) { return true; }

    // Requests (gamed receives them).
    virtual bool onVerifyRequest(CmVerifyRequest&, const CgMjRunContext&) { return true; }
    virtual bool onPlayOneCard(CmPlayOneCard&, const CgMjRunContext&) { return true; }
    virtual bool onCardPeng(CmCardPeng&, const CgMjRunContext&) { return true; }
    virtual bool onHidenGangCmd(CmHidenGangCmd&, const CgMjRunContext&) { return true; }
    virtual bool onVisibleCardGangCmd(CmVisibleCardGangCmd&, const CgMjRunContext&) { return true; }
    virtual bool onVisiblePengGangCmd(CmVisiblePengGangCmd&, const CgMjRunContext&) { return true; }
    virtual bool onNoneSuccess(CmNoneSuccess&, const CgMjRunContext&) { return true; }
    virtual bool onMJDoubleWeight(CmMJDoubleWeight&, const CgMjRunContext&) { return true; }
    virtual bool onMJGiveUpDoubleWeight(CmMJGiveUpDoubleWeight&, const CgMjRunContext&) { return true; }
    virtual bool onMJGameSuccess(CmMJGameSuccess&, const CgMjRunContext&) { return true; }
    virtual bool onGiveUpCmd(CmGiveUpCmd&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveCurrMJSetInfo(CmRetrieveCurrMJSetInfo&, const CgMjRunContext&) { return true; }
    virtual bool onRequestTakeOver(CmRequestTakeOver&, const CgMjRunContext&) { return true; }
    virtual bool onReleaseTakeOver(CmReleaseTakeOver&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveHistoryRecordList(CmRetrieveHistoryRecordList&, const CgMjRunContext&) { return true; }

    // Hand start.
    virtual bool onArrangeInfoOp(CmArrangeInfoOp&, const CgMjRunContext&) { return true; }
    virtual bool onWaitVerifyRequest(CmWaitVerifyRequest&, const CgMjRunContext&) { return true; }
    virtual bool onVerifyInfo(CmVerifyInfo&, const CgMjRunContext&) { return true; }
    virtual bool onBeginGameProcess(CmBeginGameProcess&, const CgMjRunContext&) { return true; }
    virtual bool onMjWinRuleLimit(CmMjWinRuleLimit&, const CgMjRunContext&) { return true; }
    virtual bool onMJDoubleWeightBegin(CmMJDoubleWeightBegin&, const CgMjRunContext&) { return true; }
    virtual bool onMJDoubleWeightOp(CmMJDoubleWeightOp&, const CgMjRunContext&) { return true; }
    virtual bool onMJDoubleWeightEnd(CmMJDoubleWeightEnd&, const CgMjRunContext&) { return true; }
    virtual bool onShootDiceOp(CmShootDiceOp&, const CgMjRunContext&) { return true; }
    virtual bool onWildCardOp(CmWildCardOp&, const CgMjRunContext&) { return true; }
    virtual bool onDeliverCardsOp(CmDeliverCardsOp&, const CgMjRunContext&) { return true; }

    // Play.
    virtual bool onDeliverOneCard(CmDeliverOneCard&, const CgMjRunContext&) { return true; }
    // Carries only the drawing player's id, in m_value; no tile comes with it.
    virtual bool onDeliverOneCardToUser(CmDeliverOneCardToUser&, const CgMjRunContext&) { return true; }
    // The tile can be 255, which the reader accepts, so an override checks for it before treating
    // the code as a tile. The player who discarded is the command's m_userId.
    virtual bool onPlayOneCardOp(CmPlayOneCardOp&, const CgMjRunContext&) { return true; }
    // m_ruleType is read as a bare u16 with no range check, so an override must cope with values
    // other than 1 and 2.
    virtual bool onChooseRuleFired(CmChooseRuleFired&, const CgMjRunContext&) { return true; }
    virtual bool onCardPengOp(CmCardPengOp&, const CgMjRunContext&) { return true; }
    // After a successful read m_gangCard is a real tile, while the replacement m_newCard may be
    // 255. The same holds for the other two kong replies below.
    virtual bool onHidenGangCmdOp(CmHidenGangCmdOp&, const CgMjRunContext&) { return true; }
    virtual bool onVisibleCardGangCmdOp(CmVisibleCardGangCmdOp&, const CgMjRunContext&) { return true; }
    virtual bool onVisiblePengGangCmdOp(CmVisiblePengGangCmdOp&, const CgMjRunContext&) { return true; }
    // In the three kong notices m_cardValue may be 255, so an override needs a way to handle a
    // kong whose tile is unknown.
    virtual bool onOneHidenGangCmd(CmOneHidenGangCmd&, const CgMjRunContext&) { return true; }
    virtual bool onOneVisibleCardGangCmd(CmOneVisibleCardGangCmd&, const CgMjRunContext&) { return true; }
    virtual bool onOneVisiblePengGangCmd(CmOneVisiblePengGangCmd&, const CgMjRunContext&) { return true; }
    // The command has no fields, so the context is all the data an override gets.
    virtual bool onHostFollow(CmHostFollow&, const CgMjRunContext&) { return true; }
    virtual bool onFailToSuccessFlag(CmFailToSuccessFlag&, const CgMjRunContext&) { return true; }

    // Hand end and table extras.
    virtual bool onMJGameSuccessOp(CmMJGameSuccessOp&, const CgMjRunContext&) { return true; }
    virtual bool onNoneSuccessOp(CmNoneSuccessOp&, const CgMjRunContext&) { return true; }
    virtual bool onMJShowOthersCards(CmMJShowOthersCards&, const CgMjRunContext&) { return true; }
    virtual bool onGameRecordList(CmGameRecordList&, const CgMjRunContext&) { return true; }
    virtual bool onRequestTakeOverOp(CmRequestTakeOverOp&, const CgMjRunContext&) { return true; }
    virtual bool onReleaseTakeOverOp(CmReleaseTakeOverOp&, const CgMjRunContext&) { return true; }
    virtual bool onObligateTakeOver(CmObligateTakeOver&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveHistoryRecordListOp(CmRetrieveHistoryRecordListOp&, const CgMjRunContext&) { return true; }
    virtual bool onSlangMsgCmdOp(CmSlangMsgCmdOp&, const CgMjRunContext&) { return true; }

    // Table state and snapshots.
    virtual bool onQuitGameOp(CmQuitGameOp&, const CgMjRunContext&) { return true; }
    virtual bool onReconnectOp(CmReconnectOp&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveMJSetInfoWhenDoubleWeightOp(CmRetrieveMJSetInfoWhenDoubleWeightOp&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveCurrMJSetInfoOp(CmRetrieveCurrMJSetInfoOp&, const CgMjRunContext&) { return true; }
    virtual bool onRetrieveShowResultMJSetInfoOp(CmRetrieveShowResultMJSetInfoOp&, const CgMjRunContext&) { return true; }

    // The handler every run() forwards to; null uninstalls. The installer keeps
    // it alive while commands may run.
    static void install(IgMjCommandHandler* handler);
    // Null while nothing is installed, so a caller tests the result as forward() does.
    static IgMjCommandHandler* installed();

    // Cmd is deduced from both the member pointer and the command, so pairing an operation with a
    // command of another type does not compile. For example, onCardPengOp with a CmCardPengOp
    // gives Cmd = CmCardPengOp.
    template <class Cmd>
    static bool forward(bool (IgMjCommandHandler::*operation)(Cmd&, const CgMjRunContext&), Cmd& command,
                        const CgMjRunContext& context)
    {
        // Loaded once, so the null test and the call use the same pointer even if install() runs
        // in between. The load does not keep the handler alive.
        IgMjCommandHandler* handler = installed();
        // A call through a member pointer is still virtual: &IgMjCommandHandler::onCardPengOp
        // reaches the installed handler's override.
        return handler ? (handler->*operation)(command, context) : true;
    }
};
