#pragma once
// Tabs: a strip of labelled tabs along the top of the control, the current
// one raised and joined to the frame of the area below. A press on another
// tab (or Left/Right while focused) makes it current and reports
// NotifyTabSelChange; setCurrentTab() reports nothing. A tab is as wide as
// its label needs (measured when painted) unless setTabWidth fixes it.
//
// UI thread only.

#include "platform/controls/Control.h"

#include <vector>

namespace platform::controls {

class TabControl : public Control {
public:
    static constexpr int32_t kStripHeight = 22;

    TabControl();
    ~TabControl() override;

    int32_t insertTab(int32_t index, const std::u16string& label);
    bool deleteTab(int32_t index);
    int32_t tabCount() const { return static_cast<int32_t>(m_labels.size()); }
    std::u16string tabLabel(int32_t index) const;

    int32_t currentTab() const { return m_current; }
    bool setCurrentTab(int32_t index);

    // 0: as wide as the label.
    void setTabWidth(int32_t width);
    WindowRect tabRect(int32_t index) const;
    int32_t tabAt(int32_t x, int32_t y) const;
    // The area below the strip, where the pages go (client coordinates).
    WindowRect pageRect() const;

    void paint(ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;

private:
    void measure(ControlCanvas& canvas);
    void selectByUser(int32_t index);

    std::vector<std::u16string> m_labels;
    std::vector<int32_t> m_widths; // from the last paint, or the fixed width
    int32_t m_fixedWidth = 0;
    int32_t m_current = -1;
};

}
