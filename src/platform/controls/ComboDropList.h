#pragma once
// The open list of a combo box: a window over the combo's top-level window,
// below the combo (above it when there is no room below), showing up to
// ComboBox::kMaxVisibleItems strings and a scroll bar for the rest. It holds
// the pointer capture while shown: the row under the pointer is the hot
// row, a press on a row picks it, a press outside closes the list.
//
// UI thread only.

#include "platform/controls/Control.h"
#include "platform/controls/ScrollBar.h"

namespace platform::controls {

class ComboBox;

class ComboDropList : public Control {
public:
    explicit ComboDropList(ComboBox& owner) : m_owner(owner) {}
    ~ComboDropList() override;

    // Places the list for the owner's strings and shows it with hot as the hot row.
    void open(int32_t hot);
    void close();

    int32_t hotRow() const { return m_hot; }
    void setHotRow(int32_t row);
    int32_t rowHeight() const { return kRowHeight; }
    int32_t firstVisibleRow() const { return m_scroll.position() / kRowHeight; }
    // The row at a point of the list's client area; -1 for none.
    int32_t rowAt(int32_t x, int32_t y) const;

    void paint(ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    static constexpr int32_t kRowHeight = 18;
    void layoutScroll();

    ComboBox& m_owner;
    ScrollBar m_scroll{true};
    int32_t m_hot = -1;
};

}
