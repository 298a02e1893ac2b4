#pragma once
// Cards written the short way in tests: "QS" the queen of spades, "TC" the ten
// of clubs, "AH" the ace of hearts, "--" an empty slot; lists as blank-separated
// cards.

#include "pig/rules/CardList.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace pig::test {

inline CCard card(const std::string& s)
{
    if (s == "--")
        return CCard(0, 0);
    static const std::string ranks = "23456789TJQKA";
    static const std::string suits = "SHCD";
    size_t r = ranks.find(s.at(0));
    size_t u = suits.find(s.at(1));
    if (s.size() != 2 || r == std::string::npos || u == std::string::npos)
        throw std::invalid_argument("bad card " + s);
    return CCard(static_cast<uint32_t>(r + 2), static_cast<uint32_t>(u + 1));
}

inline CardList cards(const std::string& text)
{
    CardList list;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        list.add(card(word));
    return list;
}

inline std::string show(const CardList& list)
{
    static const std::string ranks = "??23456789TJQKA";
    static const std::string suits = "?SHCD";
    std::string out;
    for (const CCard& c : list) {
        if (!out.empty())
            out += ' ';
        out += c.value < ranks.size() ? ranks[c.value] : '?';
        out += c.suit < suits.size() ? suits[c.suit] : '?';
    }
    return out;
}

}
