/*
 * Turns the text of a .X file into a tree of objects in two passes: the text is cut into tokens,
 * then a recursive parser walks them with one forward-moving cursor and goes a level deeper at
 * each object it meets. Tokens, names and values are views into the caller's text. A failure
 * stores its message and returns false through every level, so the caller's list, emptied at the
 * start, stays empty. Values remain text until one of the two number readers converts them.
 */
#include "platform/gfx/XTextObjects.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace platform::gfx {

namespace {

// Frames inside frames inside meshes are a few levels deep; anything much
// deeper is not a model, and a bound keeps the recursion off the stack's end.
constexpr int kMaxDepth = 32;

// Commas and semicolons count as blanks, so "1;2;;" yields just the tokens 1 and 2. The cast
// matters because isspace is undefined for negative char values.
bool isSeparator(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == ';'; }

// Names, numbers, quoted strings (quotes kept) and braces; separators and
// comments dropped.
std::vector<std::string_view> tokens(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '{' || c == '}') {
            out.push_back(text.substr(i++, 1));
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            // One past the closing quote, so the token keeps its quotes; they are what tells the
            // string "{" from a real brace later on.
            end = end == std::string_view::npos ? text.size() : end + 1;
            out.push_back(text.substr(i, end - i));
            i = end;
        } else if (isSeparator(c)) {
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !isSeparator(text[i]) && text[i] != '{' && text[i] != '}' && text[i] != '"')
                ++i;
            out.push_back(text.substr(start, i - start));
        }
    }
    return out;
}

bool isWord(std::string_view t) { return !t.empty() && t != "{" && t != "}" && t.front() != '"'; }

bool isIdentifier(std::string_view t)
{
    return isWord(t) && (std::isalpha(static_cast<unsigned char>(t.front())) || t.front() == '_');
}

// A string's text without its quotes (an unclosed one runs to the file's end).
std::string_view unquoted(std::string_view t)
{
    // front() needs a non-empty token; the tokenizer ensures that, since each branch that adds one
    // takes at least a character.
    if (t.front() != '"')
        return t;
    t.remove_prefix(1);
    if (!t.empty() && t.back() == '"')
        t.remove_suffix(1);
    return t;
}

class Parser {
public:
    explicit Parser(std::vector<std::string_view> tokens) : m_t(std::move(tokens)) {}

    bool parseFile(std::vector<XObject>& objects, std::string& error)
    {
        // The top level is parsed as an object without braces. Loose values found there land in
        // root and are dropped with it.
        XObject root;
        if (!parseBody(root, 0, false)) {
            error = m_error;
            return false;
        }
        objects = std::move(root.children);
        return true;
    }

private:
    bool fail(const char* why)
    {
        m_error = why;
        return false;
    }

    // Reads an object's body up to its closing brace (or the file's end for
    // the top level), into obj.
    bool parseBody(XObject& obj, int depth, bool braced)
    {
        // The file itself is depth 0, so 32 nested objects pass and the 33rd fails.
        if (depth > kMaxDepth)
            return fail("objects nested too deeply");
        while (m_i < m_t.size()) {
            const std::string_view t = m_t[m_i];
            if (t == "}") {
                if (!braced)
                    return fail("a closing brace without its opening one");
                ++m_i;
                return true;
            }
            if (t == "{") {
                if (!parseReference(obj))
                    return false;
            } else if (startsObject()) {
                XObject child;
                child.type = t;
                // startsObject() has already seen the brace ahead, so these reads need no range
                // check. "Mesh {" moves the cursor by two, "Mesh Cube {" by three.
                ++m_i;
                if (m_t[m_i] != "{")
                    child.name = m_t[m_i++];
                ++m_i; // the opening brace
                if (!parseBody(child, depth + 1, true))
                    return false;
                // A template's body is still parsed, which keeps the braces balanced, and only
                // then dropped.
                if (child.type != "template")
                    obj.children.push_back(std::move(child));
            } else {
                obj.values.push_back(unquoted(t));
                ++m_i;
            }
        }
        return braced ? fail("an object is not closed") : true;
    }

    // A template name, an optional object name, then an opening brace.
    bool startsObject() const
    {
        // Looks ahead without moving the cursor. The first word must be an identifier: in "3 Mesh
        // {" the 3 would otherwise be taken for a type and Mesh for its name.
        if (!isIdentifier(m_t[m_i]) || m_i + 1 >= m_t.size())
            return false;
        if (m_t[m_i + 1] == "{")
            return true;
        return isWord(m_t[m_i + 1]) && m_i + 2 < m_t.size() && m_t[m_i + 2] == "{";
    }

    // "{ name }", "{ <guid> }" or "{ name <guid> }".
    bool parseReference(XObject& obj)
    {
        // The type stays empty, which is what marks this child as a reference.
        XObject ref;
        ++m_i;
        while (m_i < m_t.size() && m_t[m_i] != "}") {
            if (!isWord(m_t[m_i]))
                return fail("a reference holds more than names");
            // The first word that is not a guid becomes the name; a reference by guid alone keeps
            // an empty one.
            if (ref.name.empty() && m_t[m_i].front() != '<')
                ref.name = m_t[m_i];
            ++m_i;
        }
        if (m_i >= m_t.size())
            return fail("a reference is not closed");
        ++m_i;
        obj.children.push_back(std::move(ref));
        return true;
    }

    std::vector<std::string_view> m_t;
    size_t m_i = 0;
    std::string m_error;
};

}

const XObject* XObject::child(std::string_view childType) const
{
    for (const XObject& c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

bool parseXText(std::string_view text, std::vector<XObject>& objects, std::string& error)
{
    objects.clear();
    // "xof ", a four-digit version, the format and the float size.
    if (text.size() < 16 || text.substr(0, 4) != "xof ") {
        error = "not an .X file";
        return false;
    }
    // The header is 16 characters, as in "xof 0303txt 0032": the format sits at offset 8, and the
    // float size at 12 is skipped unread.
    if (text.substr(8, 4) != "txt ") {
        error = "only text .X files are read";
        return false;
    }
    return Parser(tokens(text.substr(16))).parseFile(objects, error);
}

bool xUnsigned(std::string_view value, uint32_t& out)
{
    // The whole text must be used up: "12x" stops early, "-1" does not match and "4294967296" does
    // not fit. out may have been written even so ("12x" leaves 12), so use it only after true.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && end == value.data() + value.size();
}

bool xFloat(std::string_view value, float& out)
{
    // from_chars accepts "inf" and "nan", hence the extra test for a finite result.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && end == value.data() + value.size() && std::isfinite(out);
}

}
