#include "servers/lobbyd/PasswordHash.h"

#include <mutex>
#include <sodium.h>

namespace lobbyd {

HashCost HashCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimal()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string PasswordHash::make(const std::string& password, HashCost cost)
{
    if (sodium_init() < 0)
        return {};
    if (cost.ops == 0)
        cost = HashCost::interactive();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

bool PasswordHash::verify(const std::string& hash, const std::string& password)
{
    if (sodium_init() < 0 || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& PasswordHash::decoy(HashCost cost)
{
    static std::once_flag once;
    static std::string hash;
    std::call_once(once, [cost] {
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        hash = make(std::string(reinterpret_cast<char*>(random), sizeof random), cost);
    });
    return hash;
}

}
