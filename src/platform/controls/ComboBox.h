#pragma once
// A combo box of either kind:
// - DropDown: an edit box with a list of strings that drops down below it
//   (the arrow at its right, F4 or Alt+Down); typing reports
//   NotifyComboEditUpdate then NotifyComboEditChange;
// - DropDownList: a box that shows the selected string and opens the same list.
// A sorted combo keeps its strings in order, compared without regard to
// case. Picking a string from the list (click, or Up/Down and Return) makes it
// the selection and the text and reports NotifyComboSelChange; opening and
// closing report NotifyComboDropDown and NotifyComboCloseUp. Changes made
// through the calls below report nothing.
//
// The open list is a window of its own over the top-level window
// (ComboDropList.h); while it is open it holds the pointer capture and a
// press outside it closes it.
//
// UI thread only.

#include "platform/controls/Control.h"
#include "platform/controls/EditBox.h"

#include <memory>
#include <vector>

namespace platform::controls {

class ComboDropList;

class ComboBox : public Control {
public:
    enum class Kind { DropDown, DropDownList };
    static constexpr int32_t kArrowWidth = 17;
    static constexpr size_t kMaxVisibleItems = 8;

    ComboBox();
    ~ComboBox() override;

    bool create(window::Window& parent, const window::WindowRect& rect, uint32_t controlId, Kind kind, bool sorted);

    Kind kind() const { return m_kind; }
    // The strings: addString returns where it went (sorted or at the end).
    int32_t addString(const std::u16string& text);
    bool deleteString(int32_t index);
    // The first string equal to text, case aside, after index start (-1: from the first); -1 when none.
    int32_t findStringExact(const std::u16string& text, int32_t start = -1) const;
    void resetContent();
    int32_t count() const { return static_cast<int32_t>(m_items.size()); }
    std::u16string itemText(int32_t index) const;

    // The selection (-1 none). Selecting shows the string as the text.
    int32_t currentSelection() const { return m_selection; }
    bool setCurrentSelection(int32_t index);

    // The text: what the edit box holds, or the selected string.
    std::u16string getText(size_t maxUnits) const { return m_text.substr(0, maxUnits); }
    // The edit box of a DropDown combo (null for a DropDownList).
    EditBox* editBox() { return m_edit.get(); }

    void showDropDown(bool show);
    bool isDroppedDown() const;
    // The list's window while it exists (tests press its rows).
    ComboDropList* dropList() { return m_list.get(); }

    void paint(ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

    // From the drop list: a row was picked (-1: closed without a pick).
    void listClosed(int32_t picked);

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void textChanged() override;
    void enabledChanged() override;

private:
    friend class ComboEdit;
    // Keys the edit box hands over; true when used.
    bool comboKey(uintptr_t key);
    void pick(int32_t index);
    void moveSelection(int32_t delta);

    Kind m_kind = Kind::DropDownList;
    bool m_sorted = false;
    std::vector<std::u16string> m_items;
    int32_t m_selection = -1;
    std::unique_ptr<EditBox> m_edit;
    std::unique_ptr<ComboDropList> m_list;
    bool m_settingText = false; // our own change of the edit box, not the user's
    bool m_altDown = false;
};

}
