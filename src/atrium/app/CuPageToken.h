#pragma once
// Pages the lobby opens by address for the player (the match entry, the
// community page) prove who he is with a single-use token that the community
// server sells for his name and password in a form post, good for one opening
// within two minutes. So the password never appears in an address, a log or
// the browser's history.

#include "foundation/core/CzString.h"

#include <cstdint>
#include <string>

class CuPageToken {
public:
    static constexpr int kTimeoutMs = 5000;

    // The token, or empty when the server cannot be reached or refuses.
    static std::string fetch(const std::string& host, uint16_t port, const NzFoundation::CzString& loginName,
                             const NzFoundation::CzString& password, int timeoutMs = kTimeoutMs);

    // The community server's address of pathAndQuery ("/a?b=1") with the
    // token appended as "token=..." (URL-encoded); no token is appended when
    // token is empty, and the page then asks the player to open it from the lobby.
    static std::string pageUrl(const std::string& pathAndQuery, const std::string& token);
};
