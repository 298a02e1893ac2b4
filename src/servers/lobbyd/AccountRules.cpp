/*
 * Checks names and passwords by decoding their UTF-8 first, and answers with an empty string or a
 * message for the player. The length limits of a name count decoded characters, while those of a
 * password count bytes. Reserved words are compared last, on the undecoded bytes of a name whose
 * characters have already passed.
 */
#include "servers/lobbyd/AccountRules.h"

#include <algorithm>
#include <cctype>


namespace lobbyd {

namespace {

bool allowedNameChar(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'_'
        || (c >= 0x4E00 && c <= 0x9FFF); // CJK unified ideographs
}

// Decodes strictly: false on any malformed sequence.
bool decodeStrict(std::string_view utf8, std::u32string& out)
{
    out.clear();
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length: 0xE7 >> 4 is 14, so three bytes. 0 marks a
        // byte that cannot begin a sequence.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > utf8.size())
            return false;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < n; ++k) {
            auto t = static_cast<unsigned char>(utf8[i + k]);
            if ((t >> 6) != 2)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // The smallest code point that needs n bytes. The pair C0 80 decodes to 0, below 0x80, and
        // is refused as overlong.
        static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += n;
    }
    return true;
}

}

std::string AccountRules::reservedWordIn(std::string_view utf8)
{
    // Anywhere in the name: the titles of the community's own people.
    static const char* const kInside[] = {"网管", "管理员", "客服", "官方", "系统消息"};
    // Comparing bytes is enough, because in valid UTF-8 a word cannot match from the middle of a
    // character.
    for (const char* word : kInside)
        if (utf8.find(word) != std::string_view::npos)
            return word;
    std::string lower(utf8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("admin") != std::string::npos)
        return "admin";
    // Whole names only: short Latin words are parts of many ordinary names.
    for (const char* word : {"gm", "system", "root", "sysop"})
        if (lower == word)
            return word;
    return {};
}

std::string AccountRules::checkName(std::string_view utf8, bool allowReserved)
{
    std::u32string chars;
    if (!decodeStrict(utf8, chars))
        return "用户名含有无效字符";
    if (chars.size() < kMinNameChars || chars.size() > kMaxNameChars)
        return "用户名须为2到16个字符";
    for (char32_t c : chars)
        if (!allowedNameChar(c))
            return "用户名只能包含字母、数字、下划线和汉字";
    if (!allowReserved && !reservedWordIn(utf8).empty())
        return "用户名不能含有“" + reservedWordIn(utf8) + "”等保留字";
    return {};
}

std::string AccountRules::checkPassword(std::string_view utf8)
{
    std::u32string chars;
    if (!decodeStrict(utf8, chars))
        return "密码含有无效字符";
    if (utf8.size() < kMinPasswordBytes || utf8.size() > kMaxPasswordBytes)
        return "密码须为6到49个字节";
    for (char32_t c : chars)
        if (c < 0x20 || c == 0x7F)
            return "密码不能包含控制字符";
    return {};
}

}
