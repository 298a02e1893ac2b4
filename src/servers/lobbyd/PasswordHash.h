#pragma once
// Password hashes: Argon2id through libsodium's self-describing hash strings,
// so that a stored hash keeps its own cost parameters when the defaults change.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lobbyd {

struct HashCost {
    uint64_t ops = 0;   // 0: libsodium's interactive defaults
    size_t memory = 0;  // bytes
    static HashCost interactive();
    static HashCost minimal(); // for tests and robots only
};

class PasswordHash {
public:
    // Empty on failure (out of memory).
    static std::string make(const std::string& password, HashCost cost);
    static bool verify(const std::string& hash, const std::string& password);
    // Whether the hash was made at another cost than this one (weaker ones
    // are made again at a good login, while the password is at hand).
    static bool needsRehash(const std::string& hash, HashCost cost);
};

}
