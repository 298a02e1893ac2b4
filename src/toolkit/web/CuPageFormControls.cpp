/*
 * Creates native controls for the fields of a page's forms, keeps them on their boxes as the page
 * scrolls, and reads them back when a form is submitted. build stores the forms and makes one
 * Field for each control; a Field names its form and field by index into m_forms, so the two lists
 * must be replaced and cleared together. place then moves and shows the controls. onCommand and
 * onEnter turn a click or a key into a submission and return it to the caller, which does the
 * sending.
 */
#include "toolkit/web/CuPageFormControls.h"

#include "foundation/core/Utf8.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ControlMessages.h"
#include "platform/controls/EditBox.h"
#include "platform/controls/PushButton.h"
#include "platform/window/WindowSystem.h"

using namespace platform::web;
using namespace platform::controls;
using platform::window::WindowRect;

namespace {

// Turns a box in page coordinates into a window rectangle: scrolled by 200, a box at y 250 with
// height 20 gets top 50 and bottom 70.
WindowRect rectOf(const FieldBox& b, int32_t scrollY) { return {b.x, b.y - scrollY, b.x + b.width, b.y - scrollY + b.height}; }

// Null means a hidden field or a window that could not be created. build then keeps no control for
// the field, and its value is submitted as the page gave it.
std::unique_ptr<Control> makeControl(platform::window::Window& host, const FormField& f, uint32_t id)
{
    const WindowRect rect = rectOf(f.box, 0);
    switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Password:
    case FieldKind::TextArea: {
        auto edit = std::make_unique<EditBox>();
        if (!edit->create(host, rect, id))
            return nullptr;
        edit->setPassword(f.kind == FieldKind::Password);
        // A maxLength of 0 leaves the control's own limit in place.
        if (f.maxLength)
            edit->setLimitText(f.maxLength);
        edit->setText(NzFoundation::utf8ToUtf16(f.value));
        return edit;
    }
    case FieldKind::CheckBox:
    case FieldKind::Radio: {
        auto box = std::make_unique<CheckBox>();
        if (!box->create(host, rect, id))
            return nullptr;
        box->setChecked(f.checked);
        return box;
    }
    case FieldKind::Select: {
        auto combo = std::make_unique<ComboBox>();
        if (!combo->create(host, rect, id, ComboBox::Kind::DropDownList, false))
            return nullptr;
        // The second part of an option is the text shown. The list must keep the order of the
        // options, because the selection is exchanged as an index in both directions.
        for (const auto& option : f.options)
            combo->addString(NzFoundation::utf8ToUtf16(option.second));
        combo->setCurrentSelection(f.selected);
        return combo;
    }
    case FieldKind::Submit:
    case FieldKind::Button: {
        auto button = std::make_unique<PushButton>();
        if (!button->create(host, rect, id))
            return nullptr;
        button->setText(NzFoundation::utf8ToUtf16(f.value));
        return button;
    }
    case FieldKind::Hidden:
        break;
    }
    return nullptr;
}

}

CuPageFormControls::CuPageFormControls(platform::window::Window& host) : m_host(host) {}

CuPageFormControls::~CuPageFormControls() { clear(); }

void CuPageFormControls::clear()
{
    // A control's window may already be gone, so only live ones are destroyed.
    for (Field& f : m_fields)
        if (f.control && f.control->isAlive())
            f.control->destroy();
    m_fields.clear();
    m_forms.clear();
}

void CuPageFormControls::build(std::vector<PageForm> forms)
{
    clear();
    m_forms = std::move(forms);
    // Without a live host there can be no child windows; the forms are kept, but count stays 0.
    if (!m_host.isAlive())
        return;
    uint32_t number = 0;
    for (size_t fi = 0; fi < m_forms.size(); ++fi) {
        // The number runs on across forms and also counts skipped fields, so an id depends only on
        // the field's place on the page. After a first form of three fields, the second form
        // starts at 0x5003.
        for (size_t i = 0; i < m_forms[fi].fields.size(); ++i, ++number) {
            const FormField& f = m_forms[fi].fields[i];
            if (f.kind == FieldKind::Hidden || f.box.width <= 0 || f.box.height <= 0)
                continue;
            if (auto control = makeControl(m_host, f, kFirstControlId + number))
                m_fields.push_back({fi, i, std::move(control)});
        }
    }
}

void CuPageFormControls::place(int32_t scrollY, int32_t viewHeight)
{
    for (Field& f : m_fields) {
        const FieldBox& box = m_forms[f.form].fields[f.index].box;
        const WindowRect rect = rectOf(box, scrollY);
        const WindowRect now = f.control->windowRect();
        // The view calls place whenever it draws, so a control is moved only if its rectangle
        // really changed.
        if (now.left != rect.left || now.top != rect.top || now.right != rect.right || now.bottom != rect.bottom)
            f.control->moveWindow(rect);
        // In a view 300 high, a field from 290 to 310 is hidden rather than cut off, and Tab
        // passes over it until it is scrolled into sight.
        const bool inside = rect.top >= 0 && rect.bottom <= viewHeight;
        if (inside != f.control->isVisible())
            f.control->showWindow(inside ? platform::window::ShowState::Normal : platform::window::ShowState::Hidden);
    }
}

Control* CuPageFormControls::control(size_t index) const
{
    return index < m_fields.size() ? m_fields[index].control.get() : nullptr;
}

// Matches the window id that keyboard messages carry; onCommand goes by the control id instead.
Control* CuPageFormControls::find(uint32_t windowId) const
{
    for (const Field& f : m_fields)
        if (f.control->isAlive() && f.control->id() == windowId)
            return f.control.get();
    return nullptr;
}

bool CuPageFormControls::focusNext()
{
    size_t start = 0;
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].control->hasFocus())
            start = i + 1;
    // Starts after the focused control and wraps: with the last of three focused, start is 3 and
    // the first one tried is 3 % 3 = 0. The focused control itself comes last, so a lone control
    // keeps the focus. With no fields the loop never runs, so there is no division by zero.
    for (size_t n = 0; n < m_fields.size(); ++n) {
        Control* c = m_fields[(start + n) % m_fields.size()].control.get();
        if (c->isVisible() && c->isEnabled()) {
            c->setFocus();
            return true;
        }
    }
    return false;
}

PageForm CuPageFormControls::formWithValues(size_t form) const
{
    // Works on a copy, so m_forms keeps the values the page came with. Fields without a control,
    // such as hidden ones, go out unchanged.
    PageForm out = m_forms[form];
    for (const Field& f : m_fields) {
        if (f.form != form)
            continue;
        FormField& field = out.fields[f.index];
        switch (field.kind) {
        case FieldKind::Text:
        case FieldKind::Password:
        case FieldKind::TextArea:
            field.value = NzFoundation::utf16ToUtf8(f.control->text());
            break;
        case FieldKind::CheckBox:
        case FieldKind::Radio:
            // This cast and the one below hold because makeControl chose the control's class from
            // the same field kind.
            field.checked = static_cast<CheckBox*>(f.control.get())->isChecked();
            break;
        case FieldKind::Select:
            field.selected = static_cast<ComboBox*>(f.control.get())->currentSelection();
            break;
        default:
            break;
        }
    }
    return out;
}

std::optional<FormSubmission> CuPageFormControls::submit(size_t form, int32_t submitter) const
{
    const PageForm values = formWithValues(form);
    // A form without an action has nowhere to go and gives no submission.
    if (values.action.empty())
        return std::nullopt;
    return submitForm(values, submitter);
}

void CuPageFormControls::uncheckOtherRadios(const Field& picked)
{
    const FormField& field = m_forms[picked.form].fields[picked.index];
    for (Field& f : m_fields) {
        const FormField& other = m_forms[f.form].fields[f.index];
        // Radios belong together when they share a name within one form; the same name in another
        // form is a separate group.
        if (&f != &picked && f.form == picked.form && other.kind == FieldKind::Radio && other.name == field.name)
            static_cast<CheckBox*>(f.control.get())->setChecked(false);
    }
}

std::optional<FormSubmission> CuPageFormControls::onCommand(uint32_t controlId, uint32_t code)
{
    if (code != NotifyButtonClicked)
        return std::nullopt;
    for (const Field& f : m_fields) {
        if (f.control->controlId() != controlId)
            continue;
        const FieldKind kind = m_forms[f.form].fields[f.index].kind;
        if (kind == FieldKind::Radio) {
            auto* box = static_cast<CheckBox*>(f.control.get());
            box->setChecked(true); // a radio is not unticked by clicking it again
            uncheckOtherRadios(f);
        }
        // The submit button's own index goes along as the submitter. Clicks on the other kinds
        // send nothing.
        if (kind == FieldKind::Submit)
            return submit(f.form, static_cast<int32_t>(f.index));
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<FormSubmission> CuPageFormControls::onEnter(uint32_t windowId)
{
    for (const Field& f : m_fields) {
        if (!f.control->isAlive() || f.control->id() != windowId)
            continue;
        const PageForm& form = m_forms[f.form];
        const FieldKind kind = form.fields[f.index].kind;
        if (kind == FieldKind::Submit || kind == FieldKind::Button) {
            f.control->sendMessage(MsgButtonClick, 0, 0);
            return std::nullopt; // the click's notice submits
        }
        for (size_t i = 0; i < form.fields.size(); ++i)
            if (form.fields[i].kind == FieldKind::Submit)
                return submit(f.form, static_cast<int32_t>(i));
        // A form without a submit button is still submitted, with -1 in place of a button's index.
        return submit(f.form, -1);
    }
    return std::nullopt;
}
