#pragma once
// What makes an account name, a password or a nickname acceptable. Names are
// what players type at login and what other players see in lists, so they
// keep to letters (Latin or Chinese), digits and the underscore.

#include <string>
#include <string_view>

namespace lobbyd {

struct AccountRules {
    static constexpr size_t kMinNameChars = 2;
    static constexpr size_t kMaxNameChars = 16;
    static constexpr size_t kMinPasswordBytes = 6;
    static constexpr size_t kMaxPasswordBytes = 49; // the login dialog's limit

    // Empty when acceptable, else the reason shown to the player (UTF-8).
    // Names are also nicknames, and the lists colour staff names: words that
    // claim to speak for the community ("网管" and the like) are refused
    // unless allowReserved (accounts the operator makes on the command line).
    static std::string checkName(std::string_view utf8, bool allowReserved = false);
    // The reserved word the name holds; empty when none.
    static std::string reservedWordIn(std::string_view utf8);
    static std::string checkPassword(std::string_view utf8);
};

}
