#pragma once
// What every card table does the same way around its game: the quit question,
// the result and history popups, the chat pane's button and its blink, and the text of the
// reason a player was taken from the table. Each game passes its own ids.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CuButton;
class CuChatView;

namespace platform::window {
class Window;
}

namespace cardgame {

class CBaseDialog;
class CuCurGameRecordDlg;
class HistoryBook;
class TableHistoryPopup;

// The quit confirmation over the frame (the game's dialog template and two
// bitmaps, its question and the word on its confirming button); true only
// when the player confirmed. Under the message-box test policy it takes its
// default answer.
bool askQuitQuestion(platform::window::Window* frame, uint32_t templateId, uint32_t faceBitmap,
                     uint32_t pressedBitmap, const std::u16string& question = u"您确定要退出么？",
                     const std::u16string& confirm = u"确定");
// The same question with words that follow the game while it is open.
bool askQuitQuestion(platform::window::Window* frame, uint32_t templateId, uint32_t faceBitmap,
                     uint32_t pressedBitmap, const std::function<std::u16string()>& question,
                     const std::u16string& confirm);

// Both record popups on the table's frame, going with the table
// (CBaseDialog::addTablePopup); the history's OK calls onHistoryClosed.
void createRecordPopups(CBaseDialog& table, std::unique_ptr<CuCurGameRecordDlg>& result,
                        std::unique_ptr<TableHistoryPopup>& history, std::function<void()> onHistoryClosed);

// Opens the history with the book's document; its button waits for the OK.
void showHistory(TableHistoryPopup* popup, const HistoryBook& book, CuButton* historyButton);

// Shows the pane when hidden and hides it when shown; the button takes the
// skin of the other state. Returns the new hidden flag.
bool toggleChatPane(CuChatView* pane, CuButton* button, bool hidden, int32_t shownTexture, int32_t hiddenTexture);

// One step of the chat button's blink while lines arrive behind a hidden
// pane: the button shows the other half of its 150 x 29 skin. Returns the new phase.
bool blinkChatButton(CuButton* button, bool phase, int32_t texture);

// The message of the reason the server gave for taking the player from the
// table; empty for 0 (the player left).
std::u16string leaveReasonText(uint8_t reason);

}
