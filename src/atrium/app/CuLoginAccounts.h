#pragma once
// The accounts the login view remembers: user names in order, each with its
// password when the player asked for it to be remembered (else empty). They
// live in the settings store under "Software\Orvane\Login" as "user<i>" and
// "pass<i>" for i = 0, 1, ...; the passwords only sealed (SettingsStore's
// secrets), never as text.
//
// Reading stops at the first index without a user name, or with one of
// kMaxNameUnits units or more; a password that cannot be opened reads as
// empty. Saving writes the key afresh, names with blanks cut from both ends.

#include "platform/settings/SettingsStore.h"

#include <map>
#include <string>
#include <vector>

class CuLoginAccounts {
public:
    static constexpr const char* kKey = "Software\\Orvane\\Login";
    static constexpr size_t kMaxNameUnits = 100;
    static constexpr int kMaxAccounts = 1000;

    void load(const platform::settings::SettingsStore& store);
    // Writes the accounts into the store (the caller saves the store).
    void save(platform::settings::SettingsStore& store) const;

    // password empty: the name alone.
    void remember(const std::u16string& name, const std::u16string& password);
    bool erase(const std::u16string& name);
    bool contains(const std::u16string& name) const { return m_accounts.count(name) != 0; }
    std::u16string passwordOf(const std::u16string& name) const;
    std::vector<std::u16string> names() const;
    std::vector<std::u16string> namesStartingWith(const std::u16string& prefix) const;
    size_t size() const { return m_accounts.size(); }

private:
    std::map<std::u16string, std::u16string> m_accounts;
};
