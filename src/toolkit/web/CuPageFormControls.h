#pragma once
// The native controls of a page's forms, children of the page view, each in
// the box its field takes on the page: edit boxes for text, passwords and
// text areas (one line), check boxes for check boxes and radios, drop-down
// lists for selects and push buttons for buttons. Tab moves through them in
// document order; a button press or Enter in a field submits its form with
// what the controls hold. UI thread only.

#include "platform/web/PageForm.h"
#include "platform/window/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::controls {
class Control;
}

class CuPageFormControls {
public:
    // Control ids of the fields: kFirstControlId + the field's number on the page.
    static constexpr uint32_t kFirstControlId = 0x5000;

    explicit CuPageFormControls(platform::window::Window& host);
    ~CuPageFormControls();
    CuPageFormControls(const CuPageFormControls&) = delete;
    CuPageFormControls& operator=(const CuPageFormControls&) = delete;

    // Replaces the controls by those of forms.
    void build(std::vector<platform::web::PageForm> forms);
    void clear();
    // Puts each control in its box, the page scrolled by scrollY; one not
    // wholly inside the view's height is hidden.
    void place(int32_t scrollY, int32_t viewHeight);

    size_t count() const { return m_fields.size(); }
    platform::controls::Control* control(size_t index) const;
    // The control with that window id, or null.
    platform::controls::Control* find(uint32_t windowId) const;

    // Tab: the focus moves to the next shown control after the one that has
    // it (the first when none has it, round from the last). False when none is shown.
    bool focusNext();
    // A control's notice: the submission when a submit button was pressed.
    std::optional<platform::web::FormSubmission> onCommand(uint32_t controlId, uint32_t code);
    // Enter in the control windowId: a button is pressed, a field submits its
    // form as its first submit button would.
    std::optional<platform::web::FormSubmission> onEnter(uint32_t windowId);

private:
    struct Field {
        size_t form = 0, index = 0;
        std::unique_ptr<platform::controls::Control> control;
    };
    platform::web::PageForm formWithValues(size_t form) const;
    std::optional<platform::web::FormSubmission> submit(size_t form, int32_t submitter) const;
    void uncheckOtherRadios(const Field& picked);

    platform::window::Window& m_host;
    std::vector<platform::web::PageForm> m_forms;
    std::vector<Field> m_fields;
};
