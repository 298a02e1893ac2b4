/*
 * Loads a fixed deal from a text file into an engine. readFile fetches a text of limited size,
 * parse turns its four blank-separated tokens of thirteen cards into a checked deck, and load
 * reorders that deck for dealFromDeck. A failure in reading or parsing ends the load before the
 * engine is touched, so its state stays as it was.
 */
#include "pig/rules/TestDeal.h"

#include <cctype>
#include <fstream>
#include <vector>

namespace pig {

namespace {

bool isBlank(char c)
{
    // isspace is undefined for negative values, which a plain char can have, hence the cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A number of one or two digits at pos.
bool readSmallNumber(std::string_view s, size_t& pos, uint32_t& out)
{
    size_t start = pos;
    out = 0;
    while (pos < s.size() && pos - start < 2 && std::isdigit(static_cast<unsigned char>(s[pos])))
        out = out * 10 + static_cast<uint32_t>(s[pos++] - '0');
    // A third digit makes the number fail here instead of being left for the caller.
    return pos > start && (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos])));
}

// "[suit,value]" at pos, followed by an optional comma.
bool readCard(std::string_view s, size_t& pos, CCard& out)
{
    uint32_t suit = 0, value = 0;
    if (pos >= s.size() || s[pos] != '[')
        return false;
    ++pos;
    if (!readSmallNumber(s, pos, suit) || pos >= s.size() || s[pos] != ',')
        return false;
    ++pos;
    if (!readSmallNumber(s, pos, value) || pos >= s.size() || s[pos] != ']')
        return false;
    ++pos;
    // As the comma is optional, cards may follow each other directly, and a comma after the
    // thirteenth card is accepted too.
    if (pos < s.size() && s[pos] == ',')
        ++pos;
    out = CCard(value, suit);
    return isValidCard(out);
}

}

std::optional<std::array<CCard, 52>> TestDeal::parse(std::string_view text)
{
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]))
            ++pos;
        if (pos > start)
            tokens.push_back(text.substr(start, pos - start));
    }
    if (tokens.size() != 4)
        return std::nullopt;

    std::array<CCard, 52> deck;
    for (size_t k = 0; k < 4; ++k) {
        std::string_view token = tokens[k];
        if (token.size() > kMaxTokenChars)
            return std::nullopt;
        size_t at = 0;
        for (size_t j = 0; j < 13; ++j)
            if (!readCard(token, at, deck[13 * k + j]))
                return std::nullopt;
        // Anything left after thirteen cards, such as a fourteenth, refuses the whole deal.
        if (at != token.size())
            return std::nullopt;
    }
    // A whole deck: every card once.
    for (size_t i = 0; i < deck.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (deck[i] == deck[j])
                return std::nullopt;
    return deck;
}

std::optional<std::string> TestDeal::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Asks for one byte more than the limit, so a file that is too long shows up as got >
    // kMaxFileBytes. A shorter file ends the read early, and gcount still tells how much arrived.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    size_t got = static_cast<size_t>(in.gcount());
    if (got > kMaxFileBytes)
        return std::nullopt;
    text.resize(got);
    return text;
}

bool TestDeal::load(CGameAL& engine, const std::string& path)
{
    std::optional<std::string> text = readFile(path);
    if (!text)
        return false;
    std::optional<std::array<CCard, 52>> deck = parse(*text);
    if (!deck)
        return false;
    // Seat k takes the thirteen cards of token k: deal them round by round.
    std::array<CCard, 52> order;
    // Card 5 of token 2 sits at 13 * 2 + 5 = 31 and moves to 4 * 5 + 2 = 22, which dealFromDeck
    // gives to seat 2 in round 5.
    for (size_t k = 0; k < 4; ++k)
        for (size_t j = 0; j < 13; ++j)
            order[4 * j + k] = (*deck)[13 * k + j];
    engine.dealFromDeck(order);
    return true;
}

}
