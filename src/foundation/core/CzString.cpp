/*
 * Converts between UTF-8 and the UTF-16 text that both classes hold, by way of appendUtf8 and
 * utf16ToUtf8.
 */
#include "foundation/core/CzString.h"

#include "foundation/core/Utf8.h"

#include <cstring>

namespace NzFoundation {

CzString::CzString(const char* utf8)
{
    if (utf8)
        appendUtf8(m_text, std::string_view(utf8, std::strlen(utf8)));
}

CzString CzString::fromUtf8View(std::string_view utf8)
{
    CzString s;
    appendUtf8(s.m_text, utf8);
    return s;
}

const char* CzString::toUtf8() const
{
    // This writes the cache although the method is const, so threads sharing one string must not
    // call it at the same time.
    m_utf8 = utf16ToUtf8(m_text);
    return m_utf8.c_str();
}

std::string CzString::utf8() const
{
    return utf16ToUtf8(m_text);
}

void CzString::fromUtf8(const char* bytes, size_t length)
{
    if (bytes)
        appendUtf8(m_text, std::string_view(bytes, length));
}

const char16_t* CzWideBuffer::fromUtf8(const char* utf8)
{
    // Replaces the old text, whereas CzString::fromUtf8 appends; null gives an empty string.
    m_text.clear();
    if (utf8)
        appendUtf8(m_text, std::string_view(utf8, std::strlen(utf8)));
    return m_text.c_str();
}

}
