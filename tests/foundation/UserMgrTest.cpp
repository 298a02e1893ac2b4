/*
 * Checks the user table and the records it holds: which insert wins, who deletes a user, and which
 * fields survive a copy. The table tests go through CountingMgr, which counts the users handed to
 * destroyUser, so ownership shows up as a number. sampleRecord supplies one filled record for the
 * copy tests to compare against. The last test leaves the table out and applies a CmUserInfoOp
 * reply directly to such a record.
 */
#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/users/CgUserMgr.h"

#include <gtest/gtest.h>

using NzFoundation::CzString;

namespace {

CgUserData sampleRecord()
{
    CgUserData r;
    r.nickname = CzString(u"\u738B\u5C0F\u660E");
    r.str0 = CzString(u"zero");
    r.goldCredit = -1234567890123;
    // A default record counts as male, so a copy that skipped this field would show.
    r.sex = u'F';
    r.empiricalValue = 3400;
    r.word1 = 11;
    r.word2 = 12;
    r.modelId = 3;
    r.clothesId = 4;
    r.entries.push_back({{1, 2, 3, 4}, CzString(u"e")});
    r.ids = {7, 8};
    return r;
}

// Counts what the table destroys through its hook.
class CountingMgr : public CgUserMgr {
public:
    // clear() has to run here, while this override of destroyUser is still in place: a virtual
    // call from the base destructor would no longer reach it.
    ~CountingMgr() override { clear(); }
    int destroyed = 0;

protected:
    void destroyUser(CgUser* user) override
    {
        ++destroyed;
        delete user;
    }
};

TEST(UserMgr, AddingAnIdTwiceKeepsTheFirstUser)
{
    CountingMgr mgr;
    auto* first = new CgUser;
    first->data.nickname = CzString(u"first");
    ASSERT_TRUE(mgr.addUser(5, first));
    // This can live on the stack because a refused insert leaves ownership with the caller.
    CgUser second;
    EXPECT_FALSE(mgr.addUser(5, &second));
    EXPECT_EQ(mgr.findUser(5), first);
    EXPECT_EQ(mgr.size(), 1u);
    EXPECT_EQ(mgr.findUser(6), nullptr);

    mgr.removeUser(6); // absent: nothing happens
    EXPECT_EQ(mgr.destroyed, 0);
    mgr.removeUser(5);
    EXPECT_EQ(mgr.destroyed, 1);
    EXPECT_EQ(mgr.size(), 0u);
}

TEST(UserMgr, RecordsAreCopiedInAndOut)
{
    CountingMgr mgr;
    ASSERT_TRUE(mgr.addUser(9, new CgUser));
    const CgUserData record = sampleRecord();
    EXPECT_TRUE(mgr.setUserInfo(9, record));
    EXPECT_FALSE(mgr.setUserInfo(10, record));

    CgUserData out;
    out.word1 = 99;
    ASSERT_TRUE(mgr.getUserInfo(9, out));
    EXPECT_EQ(out.nickname, record.nickname);
    EXPECT_EQ(out.str0, record.str0);
    EXPECT_EQ(out.goldCredit, record.goldCredit);
    EXPECT_EQ(out.sex, u'F');
    EXPECT_FALSE(out.isMale());
    EXPECT_EQ(out.empiricalValue, 3400u);
    EXPECT_EQ(out.word2, 12u);
    EXPECT_EQ(out.word1, 99u); // never copied between records
    ASSERT_EQ(out.entries.size(), 1u);
    EXPECT_EQ(out.entries[0].values[3], 4u);
    EXPECT_EQ(out.entries[0].text.text(), u"e");
    EXPECT_EQ(out.ids, record.ids);

    CgUserData untouched = sampleRecord();
    untouched.nickname = CzString(u"keep");
    EXPECT_FALSE(mgr.getUserInfo(10, untouched));
    EXPECT_EQ(untouched.nickname.text(), u"keep");

    CgUser copy;
    ASSERT_TRUE(mgr.getUser(9, copy));
    EXPECT_EQ(copy.data.nickname, record.nickname);
    EXPECT_FALSE(mgr.getUser(10, copy));

    CgUser user;
    user.state = 2;
    user.seat = 3;
    user.data.assign(record);
    CgUser copied(user);
    EXPECT_EQ(copied.seat, 3u);
    EXPECT_EQ(copied.data.clothesId, 4u);

    mgr.clear();
    EXPECT_EQ(mgr.size(), 0u);
    // One user went in and the refused calls for id 10 added none, so exactly one is destroyed.
    EXPECT_EQ(mgr.destroyed, 1);
    EXPECT_TRUE(CgUserData().isMale());
}

TEST(UserMgr, UserInfoReplyFillsTheGroupsItCarries)
{
    CmUserInfoOp op;
    // Only the Wealth bit is set, so goldCredit becomes 500 while the name is ignored. Adding Base
    // later lets the same name through.
    op.m_mask = CmUserInfoOp::Wealth;
    op.m_goldCredit = 500;
    op.m_nikeName = CzString(u"not sent");
    CgUserData r = sampleRecord();
    op.copyTo(r);
    EXPECT_EQ(r.goldCredit, 500);
    EXPECT_EQ(r.nickname.text(), u"\u738B\u5C0F\u660E");
    op.m_mask |= CmUserInfoOp::Base;
    op.copyTo(r);
    EXPECT_EQ(r.nickname.text(), u"not sent");
    EXPECT_EQ(op.getNickName().text(), u"not sent");
}

}
