/*
 * Lists the runtime-class records of the mahjong commands and enters them in the class registry.
 * The list is the only source for this registration: registerMahjongCommands() walks it and has no
 * entries of its own. runPavilion() does this before it creates the frame.
 */
#include "pavilion/commands/MahjongCommands.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "pavilion/commands/MjPlayCommands.h"
#include "pavilion/commands/MjRequestCommands.h"
#include "pavilion/commands/MjResultCommands.h"
#include "pavilion/commands/MjStartCommands.h"
#include "pavilion/commands/MjTableStateCommands.h"

// A command class added to the set needs an entry here, or registerMahjongCommands() leaves it
// out; giving it a run() and a handler operation does not register it.
const std::vector<const NzFoundation::CzRuntimeClass*>& mahjongCommandClasses()
{
    // Built on the first call instead of at program start, and only once; the language makes
    // simultaneous first calls wait for the one that builds it. The vector holds pointers, so the
    // records must live as long as it is used.
    static const std::vector<const NzFoundation::CzRuntimeClass*> classes = {
        &CmArrangeInfoOp::runtimeClass(),
        &CmCardPeng::runtimeClass(),
        &CmCardPengOp::runtimeClass(),
        &CmChooseRuleFired::runtimeClass(),
        &CmClientGameCmd::runtimeClass(),
        &CmDeliverCardsOp::runtimeClass(),
        &CmDeliverOneCard::runtimeClass(),
        &CmDeliverOneCardToUser::runtimeClass(),
        &CmMJDoubleWeight::runtimeClass(),
        &CmMJDoubleWeightOp::runtimeClass(),
        &CmMJGiveUpDoubleWeight::runtimeClass(),
        &CmMJDoubleWeightBegin::runtimeClass(),
        &CmMJDoubleWeightEnd::runtimeClass(),
        &CmGameRecordList::runtimeClass(),
        &CmMJGameSuccess::runtimeClass(),
        &CmMJGameSuccessOp::runtimeClass(),
        &CmHidenGangCmd::runtimeClass(),
        &CmHidenGangCmdOp::runtimeClass(),
        &CmOneHidenGangCmd::runtimeClass(),
        &CmVisibleCardGangCmd::runtimeClass(),
        &CmVisibleCardGangCmdOp::runtimeClass(),
        &CmOneVisibleCardGangCmd::runtimeClass(),
        &CmVisiblePengGangCmd::runtimeClass(),
        &CmVisiblePengGangCmdOp::runtimeClass(),
        &CmOneVisiblePengGangCmd::runtimeClass(),
        &CmGiveUpCmd::runtimeClass(),
        &CmHostFollow::runtimeClass(),
        &CmNoneSuccess::runtimeClass(),
        &CmNoneSuccessOp::runtimeClass(),
        &CmPlayOneCard::runtimeClass(),
        &CmPlayOneCardOp::runtimeClass(),
        &CmFailToSuccessFlag::runtimeClass(),
        &CmQuitGameOp::runtimeClass(),
        &CmReconnectOp::runtimeClass(),
        &CmRetrieveCurrMJSetInfo::runtimeClass(),
        &CmRetrieveCurrMJSetInfoOp::runtimeClass(),
        &CmRetrieveMJSetInfoWhenDoubleWeightOp::runtimeClass(),
        &CmRetrieveShowResultMJSetInfoOp::runtimeClass(),
        &CmShootDiceOp::runtimeClass(),
        &CmMJShowOthersCards::runtimeClass(),
        &CmSlangMsgCmd::runtimeClass(),
        &CmSlangMsgCmdOp::runtimeClass(),
        &CmRequestTakeOver::runtimeClass(),
        &CmRequestTakeOverOp::runtimeClass(),
        &CmReleaseTakeOver::runtimeClass(),
        &CmReleaseTakeOverOp::runtimeClass(),
        &CmObligateTakeOver::runtimeClass(),
        &CmWaitVerifyRequest::runtimeClass(),
        &CmVerifyRequest::runtimeClass(),
        &CmVerifyInfo::runtimeClass(),
        &CmBeginGameProcess::runtimeClass(),
        &CmWildCardOp::runtimeClass(),
        &CmMjWinRuleLimit::runtimeClass(),
        &CmRetrieveHistoryRecordList::runtimeClass(),
        &CmRetrieveHistoryRecordListOp::runtimeClass(),
    };
    // The reference stays valid until static destruction, so callers need no copy.
    return classes;
}

// A repeated call walks the same list and hands the registry the same record objects again.
void registerMahjongCommands()
{
    // The entries need no null test, since each is the address of an existing record.
    for (const NzFoundation::CzRuntimeClass* record : mahjongCommandClasses())
        NzFoundation::CzClassRegistry::instance().registerClass(*record);
}
