/*
 * Keeps one login name's friends as a sorted set of user ids, moves them to and from the settings
 * store, and posts their nicknames to the web service. The owner must be set before loading or
 * saving, because the store key is built from it. Adding and removing mark the list as changed,
 * and the closing save reads that mark to decide whether an upload is needed.
 */
#include "atrium/core/CuBuddyList.h"

#include "atrium/core/CuCommunityForms.h"
#include "foundation/core/Utf8.h"
#include "foundation/users/CgUserMgr.h"
#include "platform/settings/SettingsStore.h"

#include <cstdlib>
#include <random>

namespace {
std::string valueName(uint32_t index) { return "user" + std::to_string(index); }
}

std::string CuBuddyList::key() const { return kKeyPrefix + NzFoundation::utf16ToUtf8(m_owner); }

bool CuBuddyList::add(uint32_t userId)
{
    // With 1000 friends a new id is refused, while an id already in the set still returns true.
    if (m_friends.size() >= kMaxValues && !contains(userId))
        return false;
    m_friends.insert(userId);
    m_unchanged = false;
    return true;
}

bool CuBuddyList::remove(uint32_t userId)
{
    m_friends.erase(userId);
    m_unchanged = false;
    return true;
}

bool CuBuddyList::load(const platform::settings::SettingsStore& store)
{
    bool any = false;
    for (uint32_t i = 0; i < kMaxValues; ++i) {
        std::u16string text;
        if (!store.getText(key(), valueName(i), text))
            break;
        // As a 64-bit number, keeping its low 32 bits; text that is no number reads as 0.
        const std::string utf8 = NzFoundation::utf16ToUtf8(text);
        // Inserts directly rather than through add(), so loading does not mark the list as
        // changed.
        m_friends.insert(static_cast<uint32_t>(std::strtoll(utf8.c_str(), nullptr, 10)));
        any = true;
    }
    return any;
}

void CuBuddyList::save(platform::settings::SettingsStore& store) const
{
    // Old values must go first: when a list shrinks from five friends to three, user3 and user4
    // would otherwise remain and be loaded again.
    store.deleteKey(key());
    uint32_t i = 0;
    for (uint32_t id : m_friends) {
        const std::string text = std::to_string(id);
        store.setText(key(), valueName(i++), std::u16string(text.begin(), text.end()));
    }
}

CzParamMap CuBuddyList::uploadForm(CgUserMgr& users, uint32_t ownUserId, uint32_t random) const
{
    CgUser own;
    const bool known = users.getUser(ownUserId, own);
    std::u16string content;
    for (uint32_t id : m_friends) {
        CgUser friendUser;
        if (!users.getUser(id, friendUser) || friendUser.data.nickname.text().empty())
            break;
        content += friendUser.data.nickname.text() + u",";
    }
    CzParamMap form;
    form.set(u"username", known ? own.data.str0 : NzFoundation::CzString());
    form.set(u"toname", u"FriendStat");
    form.set(u"title", (known ? own.data.nickname.text() : std::u16string()) + u"_FriendList");
    form.set(u"content", content.empty() ? u"NULL" : content);
    // Only the last three digits count: 123456 gives "456".
    const std::string number = std::to_string(random % 1000);
    form.set(u"actionType", std::u16string(number.begin(), number.end()));
    return form;
}

bool CuBuddyList::saveAndUpload(platform::settings::SettingsStore& store, CgUserMgr& users, uint32_t ownUserId,
                                CuCommunityForms& forms, const NzFoundation::CzString& password, int* uploadStatus)
{
    if (uploadStatus)
        *uploadStatus = 0;
    m_uploadFailed = false;
    save(store);
    if (!store.save())
        return false;
    // The local copy is already saved here, so an unchanged list counts as success without any
    // network call.
    if (m_unchanged)
        return true;
    CzParamMap form = uploadForm(users, ownUserId, std::random_device{}());
    const std::string token = forms.pageToken(NzFoundation::CzString(m_owner), password);
    if (token.empty()) {
        m_uploadFailed = true; // not proven: nothing is posted, the local copy stays
        return true;
    }
    form.set(u"token", NzFoundation::CzString(token.c_str()));
    int status = 0;
    // The service answers "OK" once the list is stored.
    m_uploadFailed = forms.post(kUploadPath, form, &status).rfind("OK", 0) != 0;
    if (uploadStatus)
        *uploadStatus = status;
    return true;
}
