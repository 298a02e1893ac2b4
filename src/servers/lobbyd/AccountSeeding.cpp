/*
 * Adds the demo account and the robots to the store, looking up each name first so that a repeated
 * start leaves existing accounts alone. The first failure ends the work, and accounts already
 * added stay.
 */
#include "servers/lobbyd/AccountSeeding.h"

#include <sodium.h>

namespace lobbyd {

bool seedAccounts(AccountStore& store, const std::string& demoName, const std::string& demoPassword, HashCost cost,
                  std::string& error)
{
    using Result = AccountStore::CreateResult;
    std::string reason;
    if (!demoName.empty() && !store.findByName(demoName)
        && store.create(demoName, demoPassword, cost, nullptr, &reason) != Result::Created) {
        error = "cannot create the demo account " + demoName + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    for (int i = 1; i <= kRobotAccounts; ++i) {
        std::string name = "robot" + std::to_string(i);
        if (store.findByName(name))
            continue;
        // 16 random bytes become 32 hex digits plus the closing zero; the text goes to create and
        // is kept nowhere else here.
        unsigned char random[16];
        randombytes_buf(random, sizeof random);
        char password[sizeof random * 2 + 1];
        sodium_bin2hex(password, sizeof password, random, sizeof random);
        if (store.create(name, password, cost, nullptr, nullptr, true) != Result::Created) {
            error = "cannot create the robot account " + name;
            return false;
        }
    }
    return true;
}

}
