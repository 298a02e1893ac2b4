#pragma once
// The forms of a laid-out page: their fields in document order with the box
// each takes on the page, and the body a submission sends. The page view
// builds its native controls from these and posts what they hold.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace litehtml {
class element;
}

namespace platform::web {

enum class FieldKind { Text, Password, Hidden, CheckBox, Radio, TextArea, Select, Submit, Button };

struct FieldBox {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct FormField {
    FieldKind kind = FieldKind::Text;
    std::string name;
    std::string value;   // the text; for check boxes, radios and buttons the value sent
    bool checked = false; // check boxes and radios
    std::vector<std::pair<std::string, std::string>> options; // select: value, label
    int32_t selected = -1; // select: the chosen option
    uint32_t maxLength = 0; // 0: no limit
    FieldBox box;         // page coordinates; empty when not shown
};

struct PageForm {
    std::string action; // resolved against the page's address
    bool post = false;
    std::vector<FormField> fields;
};

// The forms under root, fields outside a form left out. Boxes are those of
// the last layout. Addresses resolve against baseUrl.
std::vector<PageForm> collectForms(const std::shared_ptr<litehtml::element>& root, const std::string& baseUrl);

// True for the kinds a player types into, ticks or picks.
bool isEditable(FieldKind kind);

// The application/x-www-form-urlencoded body of form submitted with the
// button at index submitter (-1: by Enter, no button named): named fields
// with their values, check boxes and radios only when ticked, a select's
// chosen option, and only the pressing button; in document order.
std::string formBody(const PageForm& form, int32_t submitter);

// Where the submission goes and what it sends: a form asking for GET sends
// its body in the address, unless it holds a password, which never goes in
// an address (posted instead).
struct FormSubmission {
    std::string url;
    bool post = false;
    std::string body;
};
FormSubmission submitForm(const PageForm& form, int32_t submitter);

}
