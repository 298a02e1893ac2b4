#pragma once
// UTF-8 <-> UTF-16 conversion used everywhere text crosses the wire, a file or a log.
// Standard UTF-8: a surrogate pair becomes one four-byte sequence and back; malformed
// input (stray continuation bytes, overlong or truncated sequences, lone surrogates)
// becomes U+FFFD. A zero byte ends the decoding.

#include <string>
#include <string_view>

namespace NzFoundation {

inline constexpr size_t kMaxUtf8PerUnit = 3;

std::string utf16ToUtf8(std::u16string_view text);
// The UTF-8 size of text, and its encoding written to out (which holds that many
// bytes, never more than kMaxUtf8PerUnit per unit of text); encodeUtf8 returns
// the size, so a writer with that much room can encode in one pass.
size_t utf8Length(std::u16string_view text);
size_t encodeUtf8(std::u16string_view text, char* out);
// Appends the decoded text of at most bytes.size() bytes to out.
void appendUtf8(std::u16string& out, std::string_view bytes);
std::u16string utf8ToUtf16(std::string_view bytes);

}
