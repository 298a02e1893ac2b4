#pragma once
// The user list's context menu: a small box of commands shown at the cursor
// over the list. A press on a command hides the box and tells the parent
// (MsgCommand with the box's control id and NotifyButtonClicked); chosen()
// says which. A press elsewhere in the list hides it (the list does that).
//
// UI thread only.

#include "platform/controls/Control.h"

#include <string>
#include <vector>

class CuRowMenu : public platform::controls::Control {
public:
    static constexpr int32_t kItemHeight = 22;
    static constexpr int32_t kWidth = 130;

    struct Item {
        uint32_t id;
        std::u16string text;
    };

    // Shows the commands with the box's top-left corner at (x, y) of the parent, kept inside it.
    void popup(std::vector<Item> items, int32_t x, int32_t y);
    const std::vector<Item>& items() const { return m_items; }
    uint32_t chosen() const { return m_chosen; }
    // Chooses a command as a press on it would (false when it is not shown).
    bool choose(uint32_t id);

    void paint(platform::controls::ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    std::vector<Item> m_items;
    uint32_t m_chosen = 0;
    int32_t m_hot = -1;
};
