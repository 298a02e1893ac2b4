/*
 * Converts text between UTF-16 and UTF-8 and puts U+FFFD in place of malformed input. Towards
 * UTF-8, utf16ToUtf8 sizes the string with utf8Length and encodeUtf8 then fills it without a
 * bounds check, so the two must agree on the byte count of every unit. Towards UTF-16, appendUtf8
 * decodes onto the end of an existing string, and utf8ToUtf16 is the same call on an empty one. No
 * state is kept between calls, and runs of ASCII take an SSE2 path where the build has it.
 */
#include "foundation/core/Utf8.h"

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace NzFoundation {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Returns the position behind the last byte written; the caller provides room for up to four
// bytes. For example, 0x1F600 becomes F0 9F 98 80.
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
        // The remaining 20 bits are split into two halves of ten: 0x1F600 leaves 0xF600, which
        // gives D83D and DE00.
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
    const char16_t* src = text.data();
    const size_t n = text.size();
    // Starts from one byte per unit, so the loop adds only what a unit needs beyond that. The pair
    // D83D DE00 counts 2 units plus 2, which is 4 bytes.
    size_t bytes = n;
    for (size_t i = 0; i < n; ++i) {
        uint32_t unit = src[i];
        if (unit < 0x80)
            continue;
        if (unit < 0x800)
            bytes += 1;
        else if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(src[i + 1]))
            bytes += 2, ++i; // two units, four bytes
        else
            bytes += 2; // lone surrogates become U+FFFD, three bytes as well
    }
    return bytes;
}

size_t encodeUtf8(std::u16string_view text, char* out)
{
    const char16_t* src = text.data();
    const size_t n = text.size();
    char* p = out;
    size_t i = 0;
    while (i < n) {
        uint32_t unit = src[i];
        if (unit < 0x80) {
#ifdef __SSE2__
            // Runs of ASCII go eight units at a time.
            const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
            while (i + 8 <= n) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                // A unit is ASCII when none of the bits in 0xFF80 is set. Unless all eight pass,
                // the mask differs from 0xFFFF and the scalar loop takes over.
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF)
                    break;
                // Packing narrows the units to bytes, and only the low eight are stored, so
                // nothing is written beyond the bytes that utf8Length counted.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
                p += 8;
                i += 8;
            }
#endif
            // Takes the ASCII units left before the next wider one. It also guarantees progress
            // when the block loop stopped at once, because the unit at i is known to be ASCII
            // then.
            while (i < n && src[i] < 0x80)
                *p++ = static_cast<char>(src[i++]);
            continue;
        }
        if (unit < 0x800) {
            p[0] = static_cast<char>(0xC0 | (unit >> 6));
            p[1] = static_cast<char>(0x80 | (unit & 0x3F));
            p += 2;
            ++i;
            continue;
        }
        if (!isHighSurrogate(unit) && !isLowSurrogate(unit)) {
            p[0] = static_cast<char>(0xE0 | (unit >> 12));
            p[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            p[2] = static_cast<char>(0x80 | (unit & 0x3F));
            p += 3;
            ++i;
            continue;
        }
        // For D83D DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600. The bound on i is tested
        // before the second unit is read, so a high surrogate at the end counts as lone.
        if (isHighSurrogate(unit) && i + 1 < n && isLowSurrogate(src[i + 1])) {
            p = putCodePoint(p, 0x10000 + ((unit - 0xD800) << 10) + (src[i + 1] - 0xDC00u));
            i += 2;
        } else {
            // Only the lone surrogate is consumed, so the unit after it is still encoded by
            // itself: D800 0041 gives U+FFFD and then "A".
            p = putCodePoint(p, kReplacement);
            ++i;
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
#ifdef __SSE2__
            // Runs of ASCII without a terminator go sixteen bytes at a time.
            while (i + 16 <= n) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
                // The mask collects the top bit of each byte. A non-ASCII byte has it set already
                // and the comparison sets it for a zero byte, so either one ends the block loop.
                if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128()))) != 0)
                    break;
                // Interleaving with zero bytes widens each byte to a little-endian 16-bit unit,
                // eight from each half of the block.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
                dst += 16;
                i += 16;
            }
#endif
            while (i < n && src[i] < 0x80 && src[i] != 0)
                *dst++ = src[i++];
            continue;
        }
        // The common well-formed two- and three-byte sequences first.
        if ((lead & 0xF0) == 0xE0 && i + 2 < n && (src[i + 1] & 0xC0) == 0x80 && (src[i + 2] & 0xC0) == 0x80) {
            uint32_t cp = ((lead & 0x0Fu) << 12) | ((src[i + 1] & 0x3Fu) << 6) | (src[i + 2] & 0x3Fu);
            // Overlong forms and encoded surrogates fall through to the general path, which
            // replaces them: E0 80 80 would decode to 0, below the 0x800 minimum.
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                *dst++ = static_cast<char16_t>(cp);
                i += 3;
                continue;
            }
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2 && i + 1 < n && (src[i + 1] & 0xC0) == 0x80) {
            *dst++ = static_cast<char16_t>(((lead & 0x1Fu) << 6) | (src[i + 1] & 0x3Fu));
            i += 2;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t minimum;
        // The minimum is the smallest value that needs this sequence length, which exposes
        // overlong forms. C1 81 decodes to 0x41, below 0x80, and so becomes U+FFFD.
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
            // The byte that breaks the sequence is not consumed and is decoded next as a lead: E2
            // 82 41 gives one U+FFFD and then "A".
            if ((c & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (c & 0x3F);
            ++got;
            ++j;
        }
        // The unfinished sequence before the terminator leaves no U+FFFD behind.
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
