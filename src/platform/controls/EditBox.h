#pragma once
// A single-line edit box with a client edge and automatic horizontal
// scrolling. Text is UTF-16; the limit counts UTF-16 units (MsgLimitText or
// setLimitText). Characters arrive as MsgChar (the window layer turns SDL's
// text input, Chinese input methods included, into them); editing keys as
// MsgKeyDown. Changes by the user or by setText() are reported to the parent
// as NotifyEditChange; input refused at the limit as NotifyEditMaxText.
//
// Input (enabled only; a disabled box ignores all of it):
//   event                          action
//   LButtonDown                    focus; caret to the nearest character edge
//   Char >= 0x20 (not 0x7F)        insert at the caret when it fits the limit,
//                                  else refuse (a surrogate pair goes in whole)
//   KeyDown Back / Delete          remove before / after the caret
//   KeyDown Left, Right, Home, End move the caret
//   Ctrl+V                         paste the clipboard's first line, cut to fit
//   SetFocus / KillFocus           caret shown and blinking / hidden

#include "platform/controls/Control.h"

#include <vector>

namespace platform::controls {

class EditBox : public Control {
public:
    static constexpr uint32_t kDefaultLimit = 0x7FFE;

    EditBox() = default;
    ~EditBox() override;

    // 0 restores the default. Text already longer stays.
    void setLimitText(uint32_t limit);
    uint32_t limitText() const { return m_limit; }
    size_t caret() const { return m_caret; }
    void setCaret(size_t position);

    // A password box shows one '*' per character; its text never reaches the
    // layer's glyph list or the clipboard.
    void setPassword(bool password);
    bool isPassword() const { return m_password; }

    // Reads at most maxUnits units of the text (the rest is left out).
    std::u16string getText(size_t maxUnits) const { return m_text.substr(0, maxUnits); }

    void paint(ControlCanvas& canvas) override;
    void appendShownText(std::u16string& out) const override;

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override;
    void textChanged() override;
    void enabledChanged() override;

private:
    void insert(std::u16string_view units);
    void erase(size_t from, size_t count);
    void changed();

    uint32_t m_limit = kDefaultLimit;
    size_t m_caret = 0;
    char16_t m_pendingHigh = 0; // a high surrogate waiting for its pair
    bool m_control = false;     // the Control key is held
    bool m_caretOn = false;     // blink phase
    bool m_password = false;
    int32_t m_scroll = 0;       // pixels of text scrolled out on the left
    std::vector<int32_t> m_edges; // x of each caret position, from the last paint
    window::WindowRect m_caretRect; // where the last paint put the caret (empty: not painted)
};

}
