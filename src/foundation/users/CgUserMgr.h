#pragma once
// The users a program knows (itself, the players at the table, the people in a
// room), keyed by user id. Records are handed out as copies under the table's
// lock; findUser()'s pointer is for the thread that adds and removes users.

#include "foundation/core/CzCriticalSection.h"
#include "foundation/core/CzString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct CgUserEntry {
    uint32_t values[4] = {0, 0, 0, 0};
    NzFoundation::CzString text;
};

class CgUserData {
public:
    NzFoundation::CzString str0;
    NzFoundation::CzString nickname;
    NzFoundation::CzString str2;
    NzFoundation::CzString str3;
    int64_t goldCredit = 0;
    uint32_t empiricalValue = 0;
    uint32_t word1 = 0; // never copied between records
    uint32_t word2 = 0;
    uint32_t word3 = 0;
    char16_t sex = u'M';
    uint32_t word4 = 0;
    uint32_t modelId = 0;
    uint32_t clothesId = 0;
    uint32_t word5 = 0;
    uint32_t word6 = 0;
    std::vector<CgUserEntry> entries;
    std::vector<uint32_t> ids;

    // Copies every member but word1.
    void assign(const CgUserData& other);
    bool isMale() const { return sex == u'M' || sex == u'm'; }
};

class IgUserInfo {
public:
    virtual ~IgUserInfo() = default;
    CgUserData data;
};

class CgUser : public IgUserInfo {
public:
    CgUser() = default;
    CgUser(const CgUser& other) : IgUserInfo(), state(other.state), seat(other.seat) { data.assign(other.data); }
    CgUser& operator=(const CgUser& other);

    virtual void setInfo(const CgUser& other) { data.assign(other.data); }
    virtual void getInfo(CgUser& out) const { out.data.assign(data); }
    virtual void setState(uint32_t s) { state = s; }
    virtual void setSeat(uint32_t s) { seat = s; }

    uint32_t state = 0;
    uint32_t seat = 0;
};

class CgUserMgr {
public:
    CgUserMgr() = default;
    virtual ~CgUserMgr();
    CgUserMgr(const CgUserMgr&) = delete;
    CgUserMgr& operator=(const CgUserMgr&) = delete;

    // Takes ownership when the id is new; an id already present keeps its user
    // and the result is false (the caller keeps the rejected object).
    bool addUser(uint32_t userId, CgUser* user);
    void removeUser(uint32_t userId);
    void clear();
    bool getUser(uint32_t userId, CgUser& out);
    bool setUserInfo(uint32_t userId, const CgUserData& record);
    bool getUserInfo(uint32_t userId, CgUserData& out);
    CgUser* findUser(uint32_t userId);
    size_t size();

protected:
    virtual void destroyUser(CgUser* user) { delete user; }

private:
    NzFoundation::CzCriticalSection m_lock{true};
    std::map<uint32_t, CgUser*> m_users;
};
