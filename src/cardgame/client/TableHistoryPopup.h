#pragma once
// The card clients' history popup: the toolkit's history records window whose
// OK also tells the table dialog, which disabled its history button while
// the window was up. Its close box minimises it, and a minimised tool window
// has no taskbar entry to come back from: the table is told then as well, so
// that its button brings the window back.

#include "toolkit/flash/CuHistoryRecordsView.h"

#include <functional>

namespace cardgame {

class TableHistoryPopup : public CuHistoryRecordsView {
public:
    void setOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }
    // What the movie's OK does: hides the window and tells the table.
    void ok() { onOk(nullptr, {}); }

protected:
    intptr_t handleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void onOk(IuFlashView* view, const CuArgumentList& args) override;

private:
    std::function<void()> m_onClosed;
};

}
