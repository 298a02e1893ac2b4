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
    static std::string checkName(std::string_view utf8);
    static std::string checkPassword(std::string_view utf8);
};

}
