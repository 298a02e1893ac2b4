#pragma once
// The player's friends, kept on this computer per login name in the settings
// store under "Software\Orvane\Buddy\<owner>" as "user0", "user1", ... (each
// a user id in decimal). Loaded after the login, edited from the player
// list, written back when the lobby closes; when the list changed during the
// run the friends' nicknames are posted to the community's web service too.
//
// UI thread.

#include "atrium/commands/LobbyCommands.h"
#include "atrium/core/CzParamMap.h"

#include <cstdint>
#include <set>
#include <string>

class CgUserMgr;
class CuCommunityForms;
namespace platform::settings {
class SettingsStore;
}

class CuBuddyList {
public:
    static constexpr const char* kKeyPrefix = "Software\\Orvane\\Buddy\\";
    static constexpr uint32_t kMaxValues = kMaxFriends;
    static constexpr const char* kUploadPath = "/ZURuvuRudore/servlet/updateInformation.zr";

    // The login name typed at login; set before load().
    void setOwner(const std::u16string& owner) { m_owner = owner; }
    const std::u16string& owner() const { return m_owner; }
    std::string key() const;

    // False, and nothing added, when the list already holds kMaxValues others.
    bool add(uint32_t userId);
    bool remove(uint32_t userId);
    bool contains(uint32_t userId) const { return m_friends.count(userId) != 0; }
    const std::set<uint32_t>& friends() const { return m_friends; }
    // True until the first add or remove.
    bool unchanged() const { return m_unchanged; }
    // The last saveAndUpload() had a changed list to post and the service did
    // not take it (no token, no answer, or a refusal): the player is told.
    bool uploadFailed() const { return m_uploadFailed; }

    // Adds the owner's stored friends (user0, user1, ... up to the first
    // missing one); false when none is stored. The set is not cleared first.
    bool load(const platform::settings::SettingsStore& store);
    // Writes the owner's key afresh: the friends in ascending order from user0.
    void save(platform::settings::SettingsStore& store) const;

    // The upload form: the owner's login name, "FriendStat", "<nickname>_FriendList",
    // the friends' nicknames each followed by a comma (up to the first friend
    // without one; "NULL" for none) and a random number below 1000.
    CzParamMap uploadForm(CgUserMgr& users, uint32_t ownUserId, uint32_t random) const;

    // At the lobby's close: writes the list into the store and saves it; when
    // the list changed, posts the upload form, proven by a page token bought
    // with the owner's name and password. False when the store could not be
    // written (nothing is posted then). Returns the upload's status in uploadStatus (0: none).
    bool saveAndUpload(platform::settings::SettingsStore& store, CgUserMgr& users, uint32_t ownUserId,
                       CuCommunityForms& forms, const NzFoundation::CzString& password, int* uploadStatus = nullptr);

private:
    std::set<uint32_t> m_friends;
    std::u16string m_owner;
    bool m_unchanged = true;
    bool m_uploadFailed = false;
};
