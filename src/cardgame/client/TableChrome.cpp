#include "cardgame/client/TableChrome.h"

#include "cardgame/client/ButtonSkin.h"
#include "cardgame/client/CBaseDialog.h"
#include "cardgame/client/CVerifyExit.h"
#include "cardgame/client/CuCurGameRecordDlg.h"
#include "cardgame/client/GameRecords.h"
#include "cardgame/client/TableChatWindow.h"
#include "cardgame/client/TableHistoryPopup.h"
#include "foundation/core/CzLog.h"
#include "foundation/core/LogModules.h"
#include "foundation/core/Utf8.h"
#include "platform/controls/MessageBox.h"
#include "platform/window/Window.h"
#include "toolkit/chat/CuChatView.h"
#include "ui/controls/CuButton.h"

#include <cstdio>

namespace cardgame {

namespace {
constexpr NzFoundation::CzLogCategory kQuestionLog =
    NzFoundation::logCategory(NzFoundation::LogArea::CardGame, NzFoundation::LogModule::TableConnection);

// The question with its first words; source, when set, gives them anew while it is open.
bool runQuitQuestion(platform::window::Window* frame, uint32_t templateId, uint32_t faceBitmap, uint32_t pressedBitmap,
                     const std::function<std::u16string()>& source, const std::u16string& confirm,
                     const std::u16string& text)
{
    using namespace platform::controls;
    // Where boxes answer without a window (tests, no display), this question
    // does too, through the box's handler when one is set, with its own buttons.
    if (MessageBox::answeredWithoutWindow())
        return MessageBox::show(frame, text, u"", BoxOkCancel, {confirm, u"取消"}) == ResultOk;
    if (!frame) {
        std::fprintf(stderr, "[MessageBox] : %s -> OK\n", NzFoundation::utf16ToUtf8(text).c_str());
        return true;
    }
    // The question is about the table: the table is up behind it (the
    // lobby's leave may come while it lies minimised).
    using platform::window::ShowState;
    if (frame->showState() == ShowState::Hidden || frame->showState() == ShowState::Minimized)
        frame->showWindow(ShowState::Normal);
    CVerifyExit question(frame, templateId, faceBitmap, pressedBitmap);
    question.setQuestion(text);
    if (source)
        question.setQuestionSource(source);
    question.setConfirmText(confirm);
    NZ_TRACE(kQuestionLog, "askQuitQuestion: the quit question is open\n");
    // Only the confirming button confirms: a question that could not be shown (-1) keeps the player at the table.
    return question.DoModal(frame) == 1;
}

}

bool askQuitQuestion(platform::window::Window* frame, uint32_t templateId, uint32_t faceBitmap, uint32_t pressedBitmap,
                     const std::u16string& text, const std::u16string& confirm)
{
    return runQuitQuestion(frame, templateId, faceBitmap, pressedBitmap, {}, confirm, text);
}

bool askQuitQuestion(platform::window::Window* frame, uint32_t templateId, uint32_t faceBitmap, uint32_t pressedBitmap,
                     const std::function<std::u16string()>& source, const std::u16string& confirm)
{
    return runQuitQuestion(frame, templateId, faceBitmap, pressedBitmap, source, confirm, source ? source() : u"");
}

void createRecordPopups(CBaseDialog& table, std::unique_ptr<CuCurGameRecordDlg>& result,
                        std::unique_ptr<TableHistoryPopup>& history, std::function<void()> onHistoryClosed)
{
    platform::window::Window* frame = table.frame();
    if (!frame)
        return;
    result = std::make_unique<CuCurGameRecordDlg>();
    if (!result->create(frame))
        result.reset();
    else
        table.addTablePopup(result.get());
    history = std::make_unique<TableHistoryPopup>();
    if (!history->create(frame)) {
        history.reset();
    } else {
        history->setOnClosed(std::move(onHistoryClosed));
        // Closed as its OK closes it: the table's history button is given back.
        TableHistoryPopup* popup = history.get();
        table.addTablePopup(popup, [popup] { popup->ok(); });
    }
}

void showHistory(TableHistoryPopup* popup, const HistoryBook& book, CuButton* historyButton)
{
    if (!popup)
        return;
    NzFoundation::CzString xml(book.document());
    popup->sendMessage(platform::window::MsgCommand, 10, reinterpret_cast<intptr_t>(&xml));
    popup->showWindow(platform::window::ShowState::Normal);
    if (historyButton)
        historyButton->SetEnabled(false);
}

bool toggleChatPane(CuChatView* pane, CuButton* button, bool hidden, int32_t shownTexture, int32_t hiddenTexture)
{
    // The pane stands in its window beside the table: that window shows and hides.
    if (auto* window = pane && pane->isAlive() ? dynamic_cast<TableChatWindow*>(pane->parent()) : nullptr)
        window->show(hidden);
    skinButton(button, hidden ? shownTexture : hiddenTexture, 75, 29);
    return !hidden;
}

bool blinkChatButton(CuButton* button, bool phase, int32_t texture)
{
    phase = !phase;
    if (CuDlgElement* e = button ? button->GetElement(0) : nullptr) {
        CuRect frame = phase ? CuRect{75, 0, 150, 29} : CuRect{0, 0, 75, 29};
        e->SetTexture(texture, &frame);
        button->Invalidate(); // the element changed behind the button's setters
    }
    return phase;
}

std::u16string leaveReasonText(uint8_t reason)
{
    switch (reason) {
    case 0: return {};
    case 2: return u"您的游戏币余额不足，牌局结束";
    case 5: return u"财富更新失败，您已离开该桌!";
    default: return u"您在游戏结束时处于托管状态，牌局结束";
    }
}

}
