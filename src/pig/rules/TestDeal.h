#pragma once
// A fixed deal for testing, read from "cards.txt": four blank-separated
// tokens, one per seat, each thirteen cards written "[suit,value]," one after
// the other. Only test builds link this; the deal of a real table always
// comes from a seeded generator.

#include "pig/rules/CGameAL.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pig {

class TestDeal {
public:
    static constexpr size_t kMaxFileBytes = 4096;
    static constexpr size_t kMaxTokenChars = 119;

    // The deck order (seat k's cards at 13k to 13k + 12), or nothing unless the
    // text holds four tokens of thirteen readable cards that form one whole deck.
    static std::optional<std::array<CCard, 52>> parse(std::string_view text);
    // Reads at most kMaxFileBytes + 1 bytes; nothing when the file cannot be
    // opened or is longer than that.
    static std::optional<std::string> readFile(const std::string& path);
    // Deals the engine's seats from the file; false (and nothing dealt) when the
    // file is missing or not a whole deck.
    static bool load(CGameAL& engine, const std::string& path = "cards.txt");
};

}
