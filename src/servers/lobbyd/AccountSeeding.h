#pragma once
// The accounts a new community starts with: the demo account (its name and
// password are settings; scripts/run prints them) and a few robot accounts
// with random passwords that nobody can log in with.

#include "servers/lobbyd/AccountStore.h"

#include <string>

namespace lobbyd {

inline constexpr int kRobotAccounts = 3;

// Adds whichever of them is missing; false when one cannot be added.
bool seedAccounts(AccountStore& store, const std::string& demoName, const std::string& demoPassword, HashCost cost,
                  std::string& error);

}
