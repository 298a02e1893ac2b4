/*
 * Turns numbers and location ids into display text. Amounts are formatted from their decimal
 * digits, while places are found by walking up the location tree from the given id.
 */
#include "atrium/core/LobbyTexts.h"

#include "atrium/locations/CgLocationMgr.h"
#include "foundation/core/TextUtils.h"

using NzFoundation::CzString;

std::string int64ToText(int64_t amount)
{
    return std::to_string(amount);
}

std::u16string u16Number(int64_t amount)
{
    const std::string s = int64ToText(amount);
    return std::u16string(s.begin(), s.end());
}

CzString formatWealthText(int64_t amount, bool abbreviate, bool digitsOnly)
{
    const std::string digits = int64ToText(amount);
    if (digitsOnly)
        return CzString(digits.c_str());
    if (!abbreviate || amount < 10000)
        return NzFoundation::formatThousands(amount);
    // The division leaves two digits for the fraction and cuts off the rest without rounding:
    // 123456 becomes 1234 and "12.34万", 10000 becomes 100 and "1万", 123456789 becomes 123 and
    // "1.23亿".
    const bool large = digits.size() >= 9;
    std::string s = int64ToText(large ? amount / 1000000 : amount / 100);
    std::string whole = s.substr(0, s.size() - 2);
    std::string fraction = s.substr(s.size() - 2);
    if (fraction == "00")
        fraction.clear();
    else if (fraction[1] == '0')
        fraction.resize(1);
    std::string text = fraction.empty() ? whole : whole + "." + fraction;
    text += large ? "亿" : "万";
    return CzString(text.c_str());
}

CzString locationPathText(const CgLocationMgr& tree, uint32_t id)
{
    std::u16string text;
    // The step limit bounds the walk; each named level is put in front of the text gathered so
    // far.
    for (int step = 0; step < 20; ++step) {
        CgLocationInfo info;
        if (tree.getInfo(id, info) && !info.name.empty())
            text = text.empty() ? info.name.text() : info.name.text() + u" > " + text;
        uint32_t parent = 0;
        if (!tree.getParentId(id, parent) || parent == 0)
            break;
        id = parent;
    }
    return CzString(text);
}

CzString zoneText(const CgLocationMgr& tree, uint32_t id)
{
    uint32_t room = 0;
    if (id == 0 || !tree.getParentId(id, room))
        return CzString();
    // Each zone spans 80 room numbers: room 165 gives 165 / 80 + 1 = 3. Rooms from 480 on within a
    // thousand would give 7 or more and are shown as zone 1.
    uint32_t zone = (room % 1000) / 80 + 1;
    if (zone > 6)
        zone = 1;
    CzString out;
    NzFoundation::formatString(out, " > %u区", zone);
    return out;
}
