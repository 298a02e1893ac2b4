#pragma once
// The string record: a UTF-16 text with a cached UTF-8 form, so that a string
// can be handed to the byte stream, the XML reader or a narrow-text function
// without a buffer of its own at each call.

#include <string>
#include <string_view>

namespace NzFoundation {

class CzString {
public:
    CzString() = default;
    CzString(const char16_t* text) : m_text(text ? text : u"") {}
    CzString(std::u16string text) : m_text(std::move(text)) {}
    // From UTF-8.
    explicit CzString(const char* utf8);
    static CzString fromUtf8View(std::string_view utf8);

    // Copies take the text only; the cache starts empty.
    CzString(const CzString& other) : m_text(other.m_text) {}
    CzString(CzString&& other) noexcept : m_text(std::move(other.m_text)) {}
    CzString& operator=(const CzString& other)
    {
        m_text = other.m_text;
        return *this;
    }
    CzString& operator=(CzString&& other) noexcept
    {
        m_text = std::move(other.m_text);
        return *this;
    }

    void assign(const CzString& other) { m_text = other.m_text; }
    void assign(const char16_t* text) { m_text = text ? text : u""; }

    // Rebuilds the cached UTF-8 form and returns it, NUL-terminated. The pointer
    // stays valid until the next toUtf8() or the record's destruction.
    const char* toUtf8() const;
    // The UTF-8 form as a value, leaving the cache alone.
    std::string utf8() const;
    // Appends the decoded UTF-8 bytes.
    void fromUtf8(const char* bytes, size_t length);

    const std::u16string& text() const { return m_text; }
    std::u16string& text() { return m_text; }
    bool empty() const { return m_text.empty(); }
    size_t length() const { return m_text.size(); }
    void clear() { m_text.clear(); }

    bool operator==(const CzString& other) const { return m_text == other.m_text; }

private:
    std::u16string m_text;
    mutable std::string m_utf8;
};

// A temporary wide buffer; used to log class names.
class CzWideBuffer {
public:
    const char16_t* fromUtf8(const char* utf8);
    const char16_t* data() const { return m_text.c_str(); }

private:
    std::u16string m_text;
};

}
