/*
 * Splits a launch string at blanks, joins the words that follow each switch, and stores the
 * finished values as launch parameters.
 */
#include "atrium/core/CuHallContext.h"

#include <map>

using NzFoundation::CzString;

bool CuHallContext::parseParams(const CzString& text)
{
    if (text.empty())
        return false;
    // Each blank ends a word, so two blanks in a row give an empty word (skipped).
    const std::u16string& s = text.text();
    std::map<std::u16string, std::u16string> scratch;
    std::u16string name;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find(u' ', start);
        if (end == std::u16string::npos)
            end = s.size();
        std::u16string word = s.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        if (word[0] == u'/') {
            name = word;
            continue;
        }
        // A repeated switch continues its value: "/d 2 /d 3" gives "2 3".
        std::u16string& value = scratch[name];
        if (!value.empty())
            value += u' ';
        value += word;
    }
    // A switch without words makes no entry, so "/d" alone returns false.
    if (scratch.empty())
        return false;
    for (const auto& [key, value] : scratch)
        m_launchParams.set(CzString(key), CzString(value));
    return true;
}
