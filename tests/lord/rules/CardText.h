#pragma once
// Cards written as text for the tests: "3 3 10 J Q K A 2 SJ BJ". Each further
// card of a value gets the next suit, so the cards of one list are distinct.

#include "lord/rules/CardList.h"

#include <sstream>
#include <string>

namespace lordtest {

inline uint32_t valueOf(const std::string& t)
{
    if (t == "J") return 11;
    if (t == "Q") return 12;
    if (t == "K") return 13;
    if (t == "A") return 14;
    if (t == "2") return 15;
    if (t == "SJ") return 16;
    if (t == "BJ") return 17;
    return static_cast<uint32_t>(std::stoul(t));
}

inline lord::CardList cards(const std::string& text)
{
    lord::CardList list;
    uint32_t seen[18] = {};
    std::istringstream in(text);
    std::string t;
    while (in >> t) {
        uint32_t v = valueOf(t);
        list.add(v, 1 + (seen[v]++ % 4));
    }
    return list;
}

inline std::string text(const lord::CardList& list)
{
    static const char* names[] = {"0", "(1)", "(2)", "3", "4", "5", "6", "7", "8", "9", "10",
                                  "J", "Q", "K", "A", "2", "SJ", "BJ"};
    std::string s;
    for (const lord::CCard& c : list) {
        if (!s.empty())
            s += ' ';
        s += c.value < 18 ? names[c.value] : "?";
    }
    return s;
}

}
