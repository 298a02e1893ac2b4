#pragma once
// The card clients' history popup: the toolkit's history records window whose
// OK also tells the table dialog, which disabled its history button while
// the window was up.

#include "toolkit/flash/CuHistoryRecordsView.h"

#include <functional>

namespace cardgame {

class TableHistoryPopup : public CuHistoryRecordsView {
public:
    void setOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }
    // What the movie's OK does: hides the window and tells the table.
    void ok() { onOk(nullptr, {}); }

protected:
    void onOk(IuFlashView* view, const CuArgumentList& args) override;

private:
    std::function<void()> m_onClosed;
};

}
