/*
 * Makes and checks Argon2id hash strings with libsodium. Each PasswordHash function calls
 * sodium_init() itself, which may be repeated, so callers need no setup; failure shows as an empty
 * string or false.
 */
#include "servers/lobbyd/PasswordHash.h"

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
    // With ops 0 the memory is replaced too, whatever the caller set.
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
    // STRBYTES includes the terminator, so a string of that length or more cannot be a hash made
    // here.
    if (sodium_init() < 0 || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// False also when the hash cannot be judged, so the caller then keeps the stored one.
bool PasswordHash::needsRehash(const std::string& hash, HashCost cost)
{
    if (sodium_init() < 0 || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    if (cost.ops == 0)
        cost = HashCost::interactive();
    // -1 (not a hash of ours) is left alone: it cannot be remade from here either.
    return crypto_pwhash_str_needs_rehash(hash.c_str(), cost.ops, cost.memory) == 1;
}

}
