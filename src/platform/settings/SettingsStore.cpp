/*
 * Keeps the settings as one flat list of entries; the key hierarchy exists only in the text of
 * their paths. The getters, the setters and the single delete share one linear lookup without
 * regard to case, so an entry is found the same way whether it is plain or secret. Loading checks
 * the file's size and passes its text to the parser, which fills the list through the same insert
 * as the setters. Saving turns the list back into XML and replaces the file, so changes stay in
 * memory until then. Secrets are sealed on the way in and opened only when read.
 */
#include "platform/settings/SettingsStore.h"

#include "foundation/core/Utf8.h"
#include "foundation/xml/CzXmlTree.h"
#include "foundation/xml/XmlEscape.h"
#include "platform/os/FileWrite.h"
#include "platform/os/Process.h"
#include "platform/settings/SecretBox.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform::settings {

namespace {

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameFolded(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    // Folding touches only ASCII letters, so the bytes of other UTF-8 characters must match
    // exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return fold(x) == fold(y); });
}

// Key paths without separators at either end or doubled, so "A\\B\" is "A\B".
std::string normalKey(std::string_view key)
{
    std::string out;
    for (char c : key) {
        if (c == '/')
            c = '\\';
        // Drops a separator at the start or after another one. "/A//B/" leaves this loop as
        // "A\B\", and the loop below takes off the last one.
        if (c == '\\' && (out.empty() || out.back() == '\\'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\')
        out.pop_back();
    return out;
}

// Attribute text: the markup characters and the control characters as
// references, so every value reads back exactly (NUL is left out).
std::string attribute(std::string_view utf8)
{
    std::string out;
    for (char c : NzFoundation::xmlEscaped(utf8)) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            continue;
        // An XML reader turns a raw tab or line break in an attribute into a space, so these go
        // out as references. The first digit is the high half of the byte: a line feed (10)
        // becomes "&#x0A;".
        if (u < 0x20) {
            static const char hex[] = "0123456789ABCDEF";
            out += "&#x";
            out += hex[u >> 4];
            out += hex[u & 15];
            out += ';';
        } else {
            out += c;
        }
    }
    return out;
}

// What the reader gave, as the writer can give it back: well-formed UTF-8
// (a reference to a surrogate is not) and no NUL.
std::string clean(const std::string& text)
{
    std::string out = NzFoundation::wellFormedUtf8(text);
    out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
    return out;
}

bool isUnder(std::string_view key, std::string_view top)
{
    // The separator test keeps a longer name from passing as a child: under "Soft", the key
    // "Soft\X" matches and "Software" does not. An empty top matches only entries whose key is
    // empty, as a normal key never starts with a separator.
    return sameFolded(key, top) || (key.size() > top.size() && key[top.size()] == '\\' && sameFolded(key.substr(0, top.size()), top));
}

}

SettingsStore::SettingsStore(std::string folder) : m_folder(std::move(folder)) {}

std::string SettingsStore::defaultFolder() { return platform::os::configFolder(); }

const SettingsStore::Value* SettingsStore::find(std::string_view key, std::string_view name) const
{
    // Only the key is normalised; the name is compared as given, apart from case. The pointer
    // returned leads into m_values and holds until an entry is added or erased.
    const std::string k = normalKey(key);
    for (const Value& v : m_values)
        if (sameFolded(v.key, k) && sameFolded(v.name, name))
            return &v;
    return nullptr;
}

void SettingsStore::put(std::string_view key, std::string_view name, bool secret, std::string data)
{
    // An existing entry is changed in place and keeps its position and first spelling. Its kind
    // changes too, so one name is never both a plain value and a secret.
    if (Value* v = const_cast<Value*>(find(key, name))) {
        v->secret = secret;
        v->data = std::move(data);
        return;
    }
    m_values.push_back({normalKey(key), std::string(name), secret, std::move(data)});
}

bool SettingsStore::getText(std::string_view key, std::string_view name, std::u16string& out) const
{
    const Value* v = find(key, name);
    // A secret counts as missing here, so its sealed text is never handed out as a value. On
    // failure out is left as it was.
    if (!v || v->secret)
        return false;
    out = NzFoundation::utf8ToUtf16(v->data);
    return true;
}

void SettingsStore::setText(std::string_view key, std::string_view name, const std::u16string& value)
{
    put(key, name, false, NzFoundation::utf16ToUtf8(value));
}

bool SettingsStore::getSecret(std::string_view key, std::string_view name, std::u16string& out) const
{
    const Value* v = find(key, name);
    if (!v || !v->secret)
        return false;
    // No key is made for reading, since a new one could not open what was sealed under another.
    const auto box = SecretBox::forFolder(m_folder, false);
    std::string plain;
    if (!box || !box->open(v->data, plain))
        return false;
    out = NzFoundation::utf8ToUtf16(plain);
    std::fill(plain.begin(), plain.end(), '\0');
    return true;
}

bool SettingsStore::setSecret(std::string_view key, std::string_view name, const std::u16string& value)
{
    // The key is fetched before the list is touched, so a failure here keeps the earlier value.
    const auto box = SecretBox::forFolder(m_folder, true);
    if (!box)
        return false;
    std::string plain = NzFoundation::utf16ToUtf8(value);
    put(key, name, true, box->seal(plain));
    std::fill(plain.begin(), plain.end(), '\0');
    return true;
}

bool SettingsStore::hasValue(std::string_view key, std::string_view name) const { return find(key, name) != nullptr; }

void SettingsStore::deleteValue(std::string_view key, std::string_view name)
{
    if (const Value* v = find(key, name))
        m_values.erase(m_values.begin() + (v - m_values.data()));
}

void SettingsStore::deleteKey(std::string_view key)
{
    const std::string top = normalKey(key);
    m_values.erase(std::remove_if(m_values.begin(), m_values.end(), [&](const Value& v) { return isUnder(v.key, top); }),
                   m_values.end());
}

bool SettingsStore::parse(std::string_view xml)
{
    // Cleared first, so a text that is refused leaves an empty store and not the former values.
    m_values.clear();
    if (xml.size() > kMaxFileBytes)
        return false;
    NzFoundation::CzXmlTree tree;
    if (!tree.build(std::string(xml).c_str()) || tree.getNodes("/settings").empty())
        return false;
    // Document order, so a later entry for the same name wins whatever its kind
    // and a file reads back in the order it was written.
    const NzFoundation::CzXmlNodeList list = tree.selectNodes("/settings");
    for (size_t i = 0; i < list.count(); ++i) {
        if (!list.at(i)->attribute.empty())
            continue;
        // Elements of other kinds are skipped without failing the parse, but they are not kept, so
        // the next save writes the file without them.
        const std::string kind = list.getValue(i).utf8();
        if (kind != "value" && kind != "secret")
            continue;
        const NzFoundation::CzXmlNodeList key = tree.getNodes("key", &list, i);
        const NzFoundation::CzXmlNodeList name = tree.getNodes("name", &list, i);
        const NzFoundation::CzXmlNodeList data = tree.getNodes("data", &list, i);
        if (key.empty() || name.empty())
            continue;
        // A full list makes the next entry empty the store and fail the parse; the first part is
        // not kept.
        if (m_values.size() >= kMaxValues) {
            m_values.clear();
            return false;
        }
        const std::string valueName = clean(name.getTextUtf8(0));
        if (valueName.empty())
            continue;
        put(clean(key.getTextUtf8(0)), valueName, kind == "secret", data.empty() ? std::string() : clean(data.getTextUtf8(0)));
    }
    return true;
}

std::string SettingsStore::toXml() const
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n";
    for (const Value& v : m_values) {
        const char* kind = v.secret ? "secret" : "value";
        xml += std::string("  <") + kind + " key=\"" + attribute(v.key) + "\" name=\"" + attribute(v.name) + "\" data=\""
            + attribute(v.data) + "\"/>\n";
    }
    xml += "</settings>\n";
    return xml;
}

bool SettingsStore::load()
{
    m_values.clear();
    std::ifstream in(m_folder + "/" + kFileName, std::ios::binary | std::ios::ate);
    // The file was opened at its end, so tellg gives its size and a large file is refused before
    // it is read. The negative failure value is tested before the cast, which would make it a huge
    // size.
    if (!in || in.tellg() < 0 || static_cast<size_t>(in.tellg()) > kMaxFileBytes)
        return false;
    in.seekg(0);
    std::string text;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return parse(text);
}

bool SettingsStore::save() const { return platform::os::replaceFile(m_folder + "/" + kFileName, toXml(), 0600); }

}
