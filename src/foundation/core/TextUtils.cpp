/*
 * Helpers for printf-style formatting, thousands grouping, strict decimal parsing, seeding rand
 * and sorting bytes. formatUtf8 and formatString both end in formatUtf8V, which tries a stack
 * buffer first and formats a second time on the heap only when the text is longer.
 */
#include "foundation/core/TextUtils.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace NzFoundation {

namespace {
// Limit in bytes, terminator excluded; longer text is cut here, possibly inside a multi-byte
// character.
constexpr size_t kMaxFormatted = 1u << 20;
}

std::string formatUtf8V(const char* format, va_list args)
{
    if (!format)
        return {};
    char small[512];
    va_list copy;
    // The first vsnprintf uses up its argument list, so it gets a copy and args stays intact for
    // the second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    // The count leaves out the terminator: 511 bytes still fit, 512 go to the heap.
    if (static_cast<size_t>(needed) < sizeof small)
        return std::string(small, static_cast<size_t>(needed));
    size_t size = std::min(static_cast<size_t>(needed), kMaxFormatted);
    std::vector<char> big(size + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), size);
}

std::string formatUtf8(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = formatUtf8V(format, args);
    va_end(args);
    return s;
}

void formatString(CzString& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = formatUtf8V(format, args);
    va_end(args);
    out = CzString::fromUtf8View(s);
}

CzString formatThousands(int64_t value)
{
    // Work on the magnitude as unsigned so INT64_MIN has no overflow.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    size_t lead = digits.size() % 3;
    // Six digits leave remainder 0, and a full first group avoids a leading comma; 1234567 has
    // lead 1 and becomes 1,234,567.
    if (lead == 0)
        lead = 3;
    grouped.append(digits, 0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        grouped.push_back(',');
        grouped.append(digits, i, 3);
    }
    if (value < 0)
        grouped.insert(grouped.begin(), '-');
    return CzString::fromUtf8View(grouped);
}

void formatThousands(CzString& out, int64_t value)
{
    out = formatThousands(value);
}

bool parseDecimal(std::string_view text, uint64_t& out)
{
    // Fifteen digits stay far below the 64-bit limit, so the loop cannot overflow; out changes
    // only on success.
    if (text.empty() || text.size() > 15)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    out = v;
    return true;
}

void seedRandom()
{
    auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::srand(static_cast<unsigned>(ticks & 0xFFFFFFFFu));
}

void sortBytes(uint8_t* bytes, size_t count)
{
    if (bytes)
        std::sort(bytes, bytes + count);
}

void sortBytes(uint8_t* bytes, size_t first, size_t count)
{
    // first is an offset and count a length: 2 and 3 sort indexes 2 to 4.
    if (bytes)
        std::sort(bytes + first, bytes + first + count);
}

}
