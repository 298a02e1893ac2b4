#pragma once
// Small text helpers shared by every program: printf-style formatting from
// UTF-8 format strings, thousands grouping, strict decimal parsing, random
// seeding and a byte sort.

#include "foundation/core/CzString.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NzFoundation {

// printf-style formatting; the format and %s arguments are UTF-8. The result is
// cut to 2^20 characters.
std::string formatUtf8(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatUtf8V(const char* format, va_list args);
void formatString(CzString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "1,234,567", "-1,000", "0".
CzString formatThousands(int64_t value);
void formatThousands(CzString& out, int64_t value);

// A plain decimal of 1 to 15 digits (no sign, space or leading '+'), as
// numbers stand in signed texts and manifests. The bound keeps the value below
// 10^15, so it can never wrap.
bool parseDecimal(std::string_view text, uint64_t& out);

// Seeds the C library's generator from the high-resolution clock.
void seedRandom();

void sortBytes(uint8_t* bytes, size_t count);
void sortBytes(uint8_t* bytes, size_t first, size_t count);

}
