/*
 * Turns a laid-out litehtml element tree into plain form records, and a filled-in record back into
 * a request. Collecting walks the tree depth first, opens a record at each outermost form element
 * and appends the fields found beneath it, so field order is document order. That order matters
 * later: the submitter passed to the encoding functions is an index into the same field list.
 * Submitting encodes the fields first and then decides whether the result travels as a body or in
 * the address.
 */
#include "platform/web/PageForm.h"

#include "platform/web/PageContainer.h"
#include "platform/web/WebText.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform::web {

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// UTF-8 bytes can be.
std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

std::string attr(const litehtml::element::ptr& el, const char* name)
{
    const char* v = el->get_attr(name);
    return v ? std::string(v) : std::string();
}

// Only leaves give their own text; an element with children yields theirs joined in document
// order.
std::string textOf(const litehtml::element::ptr& el)
{
    std::string out;
    if (el->get_children_count() == 0) {
        el->get_text(out);
        return out;
    }
    for (size_t i = 0; i < el->get_children_count(); ++i)
        out += textOf(el->get_child(static_cast<int>(i)));
    return out;
}

std::string trimmed(const std::string& s)
{
    size_t from = s.find_first_not_of(" \t\r\n");
    if (from == std::string::npos)
        return {};
    // For "  ab " the first kept index is 2 and the last is 3, so 3 - 2 + 1 = 2 characters are
    // taken.
    return s.substr(from, s.find_last_not_of(" \t\r\n") - from + 1);
}

FieldBox boxOf(const litehtml::element::ptr& el)
{
    if (!el->is_visible())
        return {};
    litehtml::position p = el->get_placement();
    return {p.x, p.y, p.width, p.height};
}

// Recurses into option groups, so their options land in the same flat list and indexes run across
// groups. The first option becomes the choice by default and a later one marked selected replaces
// it: with three options and the third marked, selected goes from -1 to 0 to 2. When several are
// marked, the last wins.
void addOptions(const litehtml::element::ptr& el, FormField& field)
{
    for (size_t i = 0; i < el->get_children_count(); ++i) {
        litehtml::element::ptr child = el->get_child(static_cast<int>(i));
        const char* tag = child->get_tagName();
        if (tag && lower(tag) == "option") {
            const std::string label = trimmed(textOf(child));
            const char* value = child->get_attr("value");
            // The size before the append is the index this option is about to get.
            if (child->get_attr("selected") || field.selected < 0)
                field.selected = static_cast<int32_t>(field.options.size());
            field.options.emplace_back(value ? std::string(value) : label, label);
        } else if (tag && lower(tag) == "optgroup") {
            addOptions(child, field);
        }
    }
}

// The field an element makes, false for anything that is not one.
bool fieldOf(const litehtml::element::ptr& el, const std::string& tag, FormField& field)
{
    field = {};
    field.name = attr(el, "name");
    if (tag == "input") {
        const std::string type = lower(attr(el, "type"));
        field.value = attr(el, "value");
        field.checked = el->get_attr("checked") != nullptr;
        if (type.empty() || type == "text" || type == "search" || type == "email" || type == "tel" || type == "url"
            || type == "number")
            field.kind = FieldKind::Text;
        else if (type == "password")
            field.kind = FieldKind::Password;
        else if (type == "hidden")
            field.kind = FieldKind::Hidden;
        else if (type == "checkbox")
            field.kind = FieldKind::CheckBox;
        else if (type == "radio")
            field.kind = FieldKind::Radio;
        else if (type == "submit")
            field.kind = FieldKind::Submit;
        else if (type == "button" || type == "reset")
            field.kind = FieldKind::Button;
        else
            return false; // files, images and the like are not offered
        // A box without a value is sent as "on", the usual HTML default, so a ticked one still
        // shows up with something in the body.
        if ((field.kind == FieldKind::CheckBox || field.kind == FieldKind::Radio) && field.value.empty())
            field.value = "on";
        // Tests whether the attribute is there, not whether it is empty: an explicit empty value
        // is kept.
        if (field.kind == FieldKind::Submit && !el->get_attr("value"))
            field.value = "提交";
    } else if (tag == "textarea") {
        field.kind = FieldKind::TextArea;
        field.value = textOf(el);
        // A line break right after the start tag is not part of the text.
        if (!field.value.empty() && field.value[0] == '\n')
            field.value.erase(0, 1);
    } else if (tag == "select") {
        field.kind = FieldKind::Select;
        addOptions(el, field);
    } else if (tag == "button") {
        const std::string type = lower(attr(el, "type"));
        field.kind = type.empty() || type == "submit" ? FieldKind::Submit : FieldKind::Button;
        field.value = el->get_attr("value") ? attr(el, "value") : trimmed(textOf(el));
    } else {
        return false;
    }
    if (const char* max = el->get_attr("maxlength")) {
        long n = std::strtol(max, nullptr, 10);
        // Text that is no number parses as 0, and values outside 1 to 32766 are dropped too, so
        // "40" gives 40 while "abc", "-1" and "40000" all mean no limit.
        field.maxLength = n > 0 && n < 0x7FFF ? static_cast<uint32_t>(n) : 0;
    }
    field.box = boxOf(el);
    return true;
}

// current is the form being filled, or null outside any form, where fields are passed over but
// their children are still searched for forms.
void walk(const litehtml::element::ptr& el, const std::string& baseUrl, std::vector<PageForm>& forms, int depth,
          PageForm* current)
{
    // Deep enough for any page of ours; a pathological nesting stops here.
    if (!el || depth > 200)
        return;
    const char* rawTag = el->get_tagName();
    const std::string tag = rawTag ? lower(rawTag) : std::string();
    if (tag == "form" && !current) {
        PageForm form;
        const std::string action = attr(el, "action");
        // A form without an action submits to the page's own address.
        form.action = action.empty() ? baseUrl : resolveLink(action, baseUrl);
        form.post = lower(attr(el, "method")) == "post";
        forms.push_back(std::move(form));
        const size_t index = forms.size() - 1;
        for (size_t i = 0; i < el->get_children_count(); ++i)
            walk(el->get_child(static_cast<int>(i)), baseUrl, forms, depth + 1, &forms[index]);
        // The children have been walked with the new form as current; falling through would visit
        // them again without one.
        return;
    }
    if (current) {
        FormField field;
        if (fieldOf(el, tag, field)) {
            current->fields.push_back(std::move(field));
            return; // nothing inside a field is a field
        }
    }
    // Inside a form no new form starts (a nested one adds its fields to the
    // outer), so current stays valid while the children are walked.
    for (size_t i = 0; i < el->get_children_count(); ++i)
        walk(el->get_child(static_cast<int>(i)), baseUrl, forms, depth + 1, current);
}

}

std::vector<PageForm> collectForms(const litehtml::element::ptr& root, const std::string& baseUrl)
{
    std::vector<PageForm> forms;
    walk(root, baseUrl, forms, 0, nullptr);
    return forms;
}

bool isEditable(FieldKind kind)
{
    return kind != FieldKind::Hidden && kind != FieldKind::Submit && kind != FieldKind::Button;
}

// Fields without a name are skipped. With q holding "a b", a ticked box c worth "on" and a submit
// button go worth "x" at index 2, submitter 2 gives "q=a%20b&c=on&go=x" and -1 gives
// "q=a%20b&c=on".
std::string formBody(const PageForm& form, int32_t submitter)
{
    std::string body;
    auto add = [&body](const std::string& name, const std::string& value) {
        if (!body.empty())
            body += '&';
        body += urlEncode(name) + '=' + urlEncode(value);
    };
    for (size_t i = 0; i < form.fields.size(); ++i) {
        const FormField& f = form.fields[i];
        if (f.name.empty())
            continue;
        switch (f.kind) {
        case FieldKind::CheckBox:
        case FieldKind::Radio:
            if (f.checked)
                add(f.name, f.value);
            break;
        case FieldKind::Select:
            // A select without options keeps selected at -1 and sends nothing; the upper bound
            // guards against an index changed after collecting.
            if (f.selected >= 0 && size_t(f.selected) < f.options.size())
                add(f.name, f.options[size_t(f.selected)].first);
            break;
        case FieldKind::Submit:
            if (static_cast<int32_t>(i) == submitter)
                add(f.name, f.value);
            break;
        case FieldKind::Button:
            break;
        // Text, password, hidden and text area fields are sent even when their value is empty.
        default:
            add(f.name, f.value);
            break;
        }
    }
    return body;
}

FormSubmission submitForm(const PageForm& form, int32_t submitter)
{
    FormSubmission out;
    out.body = formBody(form, submitter);
    // Goes by the kind alone, so an unnamed or empty password field also forces a post.
    const bool password = std::any_of(form.fields.begin(), form.fields.end(),
                                      [](const FormField& f) { return f.kind == FieldKind::Password; });
    out.post = form.post || password;
    if (out.post) {
        out.url = form.action;
    } else {
        // The fragment is cut first, then the old query, which the fields replace:
        // "/find?old=1#top" with body "q=x" becomes "/find?old=1" and then "/find?q=x".
        out.url = form.action.substr(0, form.action.find('#'));
        out.url = out.url.substr(0, out.url.find('?')) + "?" + out.body;
        // The fields now travel in the address, so they must not be sent a second time as a body.
        out.body.clear();
    }
    return out;
}

}
