#include "foundation/core/Utf8.h"

#include <cstdint>

namespace NzFoundation {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

char* putCodePoint(char* out, uint32_t cp)
{
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

char16_t* putUtf16(char16_t* out, uint32_t cp)
{
    if (cp < 0x10000) {
        *out++ = static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 | (cp >> 10));
        *out++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
    }
    return out;
}

bool isHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}

size_t utf8Length(std::u16string_view text)
{
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        if (unit < 0x80)
            n += 1;
        else if (unit < 0x800)
            n += 2;
        else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
            n += 4, ++i;
        else
            n += 3; // lone surrogates become U+FFFD, three bytes as well
    }
    return n;
}

size_t encodeUtf8(std::u16string_view text, char* out)
{
    char* p = out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t unit = text[i];
        if (unit < 0x80) {
            *p++ = static_cast<char>(unit);
        } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            p = putCodePoint(p, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            p = putCodePoint(p, kReplacement);
        } else {
            p = putCodePoint(p, unit);
        }
    }
    return static_cast<size_t>(p - out);
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out(utf8Length(text), '\0');
    encodeUtf8(text, out.data());
    return out;
}

void appendUtf8(std::u16string& out, std::string_view bytes)
{
    // Decoded into room for the worst case (one unit per byte), then cut to size.
    const size_t old = out.size();
    out.resize(old + bytes.size());
    char16_t* dst = out.data() + old;
    const auto* src = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        uint8_t lead = src[i];
        if (lead < 0x80) {
            if (lead == 0)
                break;
            *dst++ = lead;
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, minimum = 0x10000;
        } else {
            *dst++ = kReplacement; // continuation byte or an invalid lead
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        bool ended = false;
        while (got < extra && j < n) {
            uint8_t c = src[j];
            if (c == 0) {
                ended = true; // a terminator inside a sequence ends the text
                break;
            }
            if ((c & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (c & 0x3F);
            ++got;
            ++j;
        }
        if (ended)
            break;
        // A four-byte sequence gives two units from four bytes, so dst never passes src.
        if (got < extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            *dst++ = kReplacement;
        else
            dst = putUtf16(dst, cp);
        i = j;
    }
    out.resize(static_cast<size_t>(dst - out.data()));
}

std::u16string utf8ToUtf16(std::string_view bytes)
{
    std::u16string out;
    appendUtf8(out, bytes);
    return out;
}

}
