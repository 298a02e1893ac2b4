#include "atrium/app/CuLoginAccounts.h"

#include <algorithm>

namespace {

std::string valueName(const char* kind, int index) { return kind + std::to_string(index); }

std::u16string trimmed(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u" \t");
    if (first == std::u16string::npos)
        return std::u16string();
    return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

}

void CuLoginAccounts::load(const platform::settings::SettingsStore& store)
{
    m_accounts.clear();
    for (int i = 0; i < kMaxAccounts; ++i) {
        std::u16string name;
        if (!store.getText(kKey, valueName("user", i), name) || name.size() >= kMaxNameUnits)
            break;
        std::u16string password;
        if (!store.getSecret(kKey, valueName("pass", i), password))
            password.clear();
        m_accounts[name] = password;
    }
}

void CuLoginAccounts::save(platform::settings::SettingsStore& store) const
{
    store.deleteKey(kKey);
    int i = 0;
    for (const auto& [name, password] : m_accounts) {
        if (i >= kMaxAccounts)
            break;
        store.setText(kKey, valueName("user", i), trimmed(name));
        if (!password.empty())
            store.setSecret(kKey, valueName("pass", i), password);
        ++i;
    }
}

void CuLoginAccounts::remember(const std::u16string& name, const std::u16string& password)
{
    m_accounts[name] = password;
}

bool CuLoginAccounts::erase(const std::u16string& name) { return m_accounts.erase(name) != 0; }

std::u16string CuLoginAccounts::passwordOf(const std::u16string& name) const
{
    auto it = m_accounts.find(name);
    return it == m_accounts.end() ? std::u16string() : it->second;
}

std::vector<std::u16string> CuLoginAccounts::names() const
{
    std::vector<std::u16string> out;
    for (const auto& entry : m_accounts)
        out.push_back(entry.first);
    return out;
}

std::vector<std::u16string> CuLoginAccounts::namesStartingWith(const std::u16string& prefix) const
{
    std::vector<std::u16string> out;
    for (const auto& entry : m_accounts)
        if (entry.first.compare(0, prefix.size(), prefix) == 0)
            out.push_back(entry.first);
    return out;
}
