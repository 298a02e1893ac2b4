/*
 * Joins a list of strings, a drop-down list and, for the DropDown kind, an edit box into one
 * control. Keys reach comboKey from the edit box or from the combo's own messages, and move the
 * selection or the list's hot row. A user's choice ends in pick, which sets the selection and text
 * and then tells the parent; setCurrentSelection alone sends no selection notice. m_text holds the
 * shown text and is kept in step with the edit box in both directions, with m_settingText stopping
 * the echo.
 */
#include "platform/controls/ComboBox.h"

#include "platform/controls/ComboDropList.h"
#include "platform/controls/ControlMessages.h"

#include <algorithm>

namespace platform::controls {

using namespace window;

namespace {

// Folds only A to Z; other letters, accented ones included, compare by their code unit.
char16_t foldCase(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Order of a sorted combo: case aside, then by code unit.
bool lessFolded(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return foldCase(a[i]) < foldCase(b[i]);
    // When one text begins the other, the shorter sorts first: "Card" comes before "cards".
    return a.size() < b.size();
}

bool equalFolded(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return foldCase(x) == foldCase(y);
           });
}

constexpr uint32_t kEditId = 1001;

}

// The edit box of a DropDown combo: the list keys go to the combo first.
class ComboEdit : public EditBox {
public:
    explicit ComboEdit(ComboBox& combo) : m_combo(combo) {}
    ~ComboEdit() override { destroy(); }

protected:
    intptr_t controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled) override
    {
        if (msg == MsgKeyDown && m_combo.comboKey(wParam)) {
            handled = true;
            return 0;
        }
        // comboKey sets the flag on the key press, but the release arrives at the edit box, so it
        // is cleared from here. Otherwise later plain arrow keys would go on toggling the list.
        if (msg == MsgKeyUp && wParam == KeyMenu)
            m_combo.m_altDown = false;
        return EditBox::controlMessage(msg, wParam, lParam, handled);
    }

private:
    ComboBox& m_combo;
};

ComboBox::ComboBox() = default;

ComboBox::~ComboBox()
{
    // The MsgDestroy case still uses m_list, so the window goes first and the objects after it.
    destroy();
    m_list.reset();
    m_edit.reset();
}

bool ComboBox::create(Window& parent, const WindowRect& rect, uint32_t controlId, Kind kind, bool sorted)
{
    m_kind = kind;
    m_sorted = sorted;
    if (!Control::create(parent, rect, controlId))
        return false;
    // The list is made last: if the edit box fails, m_list stays null, which isDroppedDown and
    // showDropDown both check for.
    if (kind == Kind::DropDown) {
        m_edit = std::make_unique<ComboEdit>(*this);
        if (!m_edit->create(*this, {0, 0, std::max(1, rect.width() - kArrowWidth), rect.height()}, kEditId))
            return false;
    }
    m_list = std::make_unique<ComboDropList>(*this);
    return true;
}

int32_t ComboBox::addString(const std::u16string& text)
{
    // upper_bound puts a text after its equals. With "ace" and "King" held, adding "ACE" gives
    // index 1, and a selection on King moves from 1 to 2. No selection (-1) is below any index and
    // stays.
    auto at = m_sorted ? std::upper_bound(m_items.begin(), m_items.end(), text, lessFolded) : m_items.end();
    const auto index = static_cast<int32_t>(at - m_items.begin());
    m_items.insert(at, text);
    if (m_selection >= index)
        ++m_selection;
    if (isDroppedDown())
        m_list->open(m_list->hotRow());
    invalidate();
    return index;
}

bool ComboBox::deleteString(int32_t index)
{
    if (index < 0 || index >= count())
        return false;
    m_items.erase(m_items.begin() + index);
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    // Removing the last row while it is hot moves the hot row up by one; an emptied list gives -1,
    // no row.
    if (isDroppedDown())
        m_list->open(std::min(m_list->hotRow(), count() - 1));
    invalidate();
    return true;
}

int32_t ComboBox::findStringExact(const std::u16string& text, int32_t start) const
{
    // The search begins after start, so -1 covers the whole list and passing the last match finds
    // the next one. It does not wrap round.
    for (int32_t i = std::max(0, start + 1); i < count(); ++i)
        if (equalFolded(m_items[static_cast<size_t>(i)], text))
            return i;
    return -1;
}

void ComboBox::resetContent()
{
    m_items.clear();
    m_selection = -1;
    if (isDroppedDown())
        m_list->open(-1);
    invalidate();
}

std::u16string ComboBox::itemText(int32_t index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<size_t>(index)] : std::u16string();
}

bool ComboBox::setCurrentSelection(int32_t index)
{
    // -1 is allowed: it clears the selection, and itemText(-1) then clears the text.
    if (index < -1 || index >= count())
        return false;
    m_selection = index;
    setText(itemText(index));
    if (isDroppedDown())
        m_list->setHotRow(index);
    invalidate();
    return true;
}

void ComboBox::textChanged()
{
    if (!m_edit)
        return;
    // Without the flag, a change notice caused by this setText would be taken for typing: the
    // selection just set would be lost and the parent told of an edit.
    m_settingText = true;
    m_edit->setText(m_text);
    m_settingText = false;
}

void ComboBox::enabledChanged()
{
    if (m_edit)
        m_edit->setEnabled(isEnabled());
    if (!isEnabled())
        showDropDown(false);
}

bool ComboBox::isDroppedDown() const { return m_list && m_list->isAlive() && m_list->isVisible(); }

void ComboBox::showDropDown(bool show)
{
    // Asking for the state the list already has does nothing, so closing twice sends one close
    // notice.
    if (show == isDroppedDown() || !m_list)
        return;
    if (show) {
        if (!isEnabled())
            return;
        // The parent hears before the list opens, so it can fill the items or change the selection
        // first; m_selection is read after the notice.
        notifyParent(NotifyComboDropDown);
        m_list->open(m_selection);
    } else {
        m_list->close();
        notifyParent(NotifyComboCloseUp);
    }
    invalidate();
}

void ComboBox::pick(int32_t index)
{
    if (index < 0 || index >= count())
        return;
    setCurrentSelection(index);
    if (m_edit)
        m_edit->setCaret(m_text.size());
    notifyParent(NotifyComboSelChange);
}

void ComboBox::listClosed(int32_t picked)
{
    // showDropDown(false) sends the close notice before pick sends the selection change. A picked
    // value of -1 closes without choosing.
    if (!isDroppedDown())
        return;
    showDropDown(false);
    if (picked >= 0)
        pick(picked);
}

void ComboBox::moveSelection(int32_t delta)
{
    if (m_items.empty())
        return;
    if (isDroppedDown()) {
        // With no hot row the start lies just outside the list, so the first step lands on an end:
        // of five items, Down goes from -1 to 0 and Up from 5 to 4. While the list is open only
        // the hot row moves; the selection waits for a pick.
        const int32_t from = m_list->hotRow() < 0 ? (delta > 0 ? -1 : count()) : m_list->hotRow();
        m_list->setHotRow(std::clamp(from + delta, 0, count() - 1));
        return;
    }
    const int32_t from = m_selection < 0 ? (delta > 0 ? -1 : count()) : m_selection;
    const int32_t next = std::clamp(from + delta, 0, count() - 1);
    // At either end the clamp returns the same row, and the parent gets no repeated notice.
    if (next != m_selection)
        pick(next);
}

// Returns true when the combo used the key. The Alt press is only noted and passed on; Return and
// Escape are taken only while the list is open.
bool ComboBox::comboKey(uintptr_t key)
{
    switch (key) {
    case KeyMenu: m_altDown = true; return false;
    case KeyF1 + 3: showDropDown(!isDroppedDown()); return true;
    case KeyUp:
    case KeyDown:
        if (m_altDown) {
            showDropDown(!isDroppedDown());
            return true;
        }
        moveSelection(key == KeyDown ? 1 : -1);
        return true;
    case KeyReturn:
        if (!isDroppedDown())
            return false; // the dialog's default action
        listClosed(m_list->hotRow());
        return true;
    case KeyEscape:
        if (!isDroppedDown())
            return false;
        listClosed(-1);
        return true;
    default: return false;
    }
}

intptr_t ComboBox::controlMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam, bool& handled)
{
    handled = true;
    switch (msg) {
    case MsgCommand:
        if (m_edit && commandId(wParam) == kEditId) {
            switch (commandCode(wParam)) {
            case NotifyEditChange:
                // Typed text need not match an item, so the selection is dropped. m_text is
                // assigned directly, which avoids writing the text back into the edit box.
                if (!m_settingText) {
                    m_text = m_edit->text();
                    m_selection = -1;
                    notifyParent(NotifyComboEditUpdate);
                    notifyParent(NotifyComboEditChange);
                }
                break;
            case NotifyEditSetFocus: notifyParent(NotifyComboSetFocus); break;
            case NotifyEditKillFocus:
                showDropDown(false);
                notifyParent(NotifyComboKillFocus);
                break;
            default: break;
            }
        }
        return 0;
    // With an edit box the focus is handed on, and the parent's focus notices come from the edit's
    // own notices instead. This keeps the handover from being reported as the combo losing focus.
    case MsgSetFocus:
        if (m_edit)
            m_edit->setFocus();
        else {
            invalidate();
            notifyParent(NotifyComboSetFocus);
        }
        return 0;
    case MsgKillFocus:
        if (!m_edit) {
            showDropDown(false);
            invalidate();
            notifyParent(NotifyComboKillFocus);
        }
        return 0;
    case MsgLButtonDown:
    case MsgLButtonDblClk:
        if (!isEnabled())
            return 0;
        if (m_edit)
            m_edit->setFocus();
        else
            setFocus();
        // With an edit box only a press on the arrow toggles the list; without one, a press
        // anywhere does.
        if (!m_edit || pointX(lParam) >= clientRect().width() - kArrowWidth)
            showDropDown(!isDroppedDown());
        return 0;
    case MsgKeyDown:
        // From the edit box, the combo keys were offered already; the rest is the dialog's.
        if (m_edit || !comboKey(wParam))
            forwardDialogKey(wParam, lParam);
        return 0;
    case MsgKeyUp:
        if (wParam == KeyMenu)
            m_altDown = false;
        return 0;
    case MsgDestroy:
        if (m_list)
            m_list->destroy();
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void ComboBox::appendShownText(std::u16string& out) const
{
    if (!m_edit)
        out += m_text;
}

void ComboBox::paint(ControlCanvas& canvas)
{
    const WindowRect r = clientRect();
    const WindowRect arrow{r.width() - kArrowWidth, 0, r.width(), r.height()};
    if (!m_edit) {
        canvas.fillRect(r, isEnabled() ? colors::kWindow : colors::kWindowDisabled);
        canvas.frameRect(r, hasFocus() && isEnabled() ? colors::kFocusEdge : colors::kEdge);
        const bool highlighted = hasFocus() && !isDroppedDown() && isEnabled();
        if (highlighted)
            canvas.fillRect({2, 2, arrow.left - 1, r.height() - 2}, colors::kFocusEdge);
        // The clip keeps a long text from running into the arrow button.
        canvas.pushClip({2, 1, arrow.left - 1, r.height() - 1});
        canvas.drawText(4, (r.height() - canvas.lineHeight()) / 2, m_text,
                        !isEnabled() ? colors::kTextDisabled : highlighted ? colors::kWindow : colors::kText);
        canvas.popClip();
    }
    canvas.fillRect(arrow, isDroppedDown() ? colors::kFacePressed : colors::kFace);
    canvas.frameRect(arrow, colors::kBorder);
    const int32_t cx = (arrow.left + arrow.right) / 2, cy = r.height() / 2 - 1;
    const uint32_t ink = isEnabled() ? colors::kText : colors::kTextDisabled;
    // Four rows, 7, 5, 3 and 1 pixels wide, form a triangle pointing down.
    for (int32_t i = 0; i < 4; ++i)
        canvas.fillRect({cx - 3 + i, cy - 1 + i, cx + 4 - i, cy + i}, ink);
}

}
