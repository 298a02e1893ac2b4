/*
 * Checks that classes are found by a CRC of their name and that idle instances are pooled for each
 * class. The pool tests take instances by class id, give them back, and compare counts, pointers
 * and field values. The registry is one shared object, so registrations and pooled instances carry
 * over between tests in the same process. For that reason each test registers what it uses, and
 * those that take instances also give them back.
 */
#include "foundation/core/CzClassRegistry.h"

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzCommand.h"

#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>
#include <vector>

using NzFoundation::CzClassRegistry;
using NzFoundation::CzObject;
using NzFoundation::CzObjectPool;
using NzFoundation::classNameCrc;

namespace {

// Counts the instances alive, so the test sees which ones a pool destroys.
class CmPoolProbe : public NzMessaging::CzCommand {
    NZ_DECLARE_CLASS(CmPoolProbe, NzMessaging::CzCommand)
public:
    static inline int alive = 0;
    CmPoolProbe() { ++alive; }
    // A copy must be counted as well, because the destructor takes one off for every object. With
    // a defaulted copy constructor the count would drift below the real number.
    CmPoolProbe(const CmPoolProbe& other) : NzMessaging::CzCommand(other), value(other.value) { ++alive; }
    // Assignment creates and destroys nothing, so the count stays as it is.
    CmPoolProbe& operator=(const CmPoolProbe&) = default;
    ~CmPoolProbe() override { --alive; }
    uint32_t value = 0;
};

TEST(ClassRegistry, ClassIdIsTheNameCrc)
{
    // Being a static_assert, this also shows that the CRC can be computed at compile time.
    static_assert(classNameCrc("CmJoinGameCmd") == 0xA09512E9u);
    EXPECT_EQ(classNameCrc("CmQuitGame"), 0x62FC183Eu);
    // The lookup by id further down finds only registered classes, so this has to come first.
    registerCommonCommands();
    CmJoinGameCmd join;
    EXPECT_EQ(join.getClassId(), 0xA09512E9u);
    EXPECT_STREQ(join.getClassName(), "CmJoinGameCmd");
    // Class names carry no namespace: NzMessaging::CzCommand reports plain CzCommand, and its id
    // is the CRC of that short name.
    EXPECT_STREQ(join.getBaseClassName(), "CzCommand");
    EXPECT_EQ(join.getBaseClassId(), classNameCrc("CzCommand"));
    EXPECT_TRUE(join.hasBaseClass());
    EXPECT_FALSE(CzObject().hasBaseClass());
    // Kinship runs from derived to base only: a join command is a CzCommand, a plain CzObject is
    // not.
    EXPECT_TRUE(join.isKindOf(NzMessaging::CzCommand::runtimeClass()));
    EXPECT_FALSE(CzObject().isKindOf(NzMessaging::CzCommand::runtimeClass()));
    EXPECT_NE(CzClassRegistry::instance().find(0xA09512E9u), nullptr);
    EXPECT_EQ(CzClassRegistry::instance().find(0x12345678u), nullptr);
    EXPECT_EQ(CzClassRegistry::instance().takeInstance(0x12345678u), nullptr);
}

TEST(ClassRegistry, PoolKeepsTenAndCreatesOrDestroysTheRest)
{
    CzClassRegistry& registry = CzClassRegistry::instance();
    registry.add<CmPoolProbe>();
    registry.add<CmPoolProbe>(); // registering again is harmless
    const uint32_t id = CmPoolProbe::runtimeClass().classId;
    ASSERT_EQ(registry.idleCount(id), 10u);
    // The idle instances already exist and are part of this number, so the checks below look at
    // differences from it.
    const int aliveAtStart = CmPoolProbe::alive;

    std::vector<CzObject*> taken;
    // One more than the pool holds: ten takes empty it and the eleventh has to be created.
    for (int i = 0; i < 11; ++i) {
        taken.push_back(registry.takeInstance(id));
        ASSERT_NE(taken.back(), nullptr);
    }
    EXPECT_EQ(registry.idleCount(id), 0u);
    EXPECT_EQ(CmPoolProbe::alive, aliveAtStart + 1); // the eleventh was created

    // Eleven come back to a pool with room for ten, so ten are kept and one is destroyed.
    for (CzObject* o : taken)
        registry.giveBack(id, o);
    EXPECT_EQ(registry.idleCount(id), 10u);
    EXPECT_EQ(CmPoolProbe::alive, aliveAtStart); // the eleventh was destroyed

    // An id without a pool destroys the instance instead of keeping it.
    registry.giveBack(0x12345678u, new CmPoolProbe());
    // The new probe added one and giveBack took it off again, so ownership passes to giveBack even
    // for an unknown id.
    EXPECT_EQ(CmPoolProbe::alive, aliveAtStart);
}

TEST(ClassRegistry, TakenInstanceStartsFromDefaults)
{
    registerCommonCommands();
    CzClassRegistry& registry = CzClassRegistry::instance();
    auto* join = static_cast<CmJoinGameCmd*>(registry.takeInstance(CmJoinGameCmd::runtimeClass().classId));
    ASSERT_NE(join, nullptr);
    join->m_nChairId = 77;
    join->m_checkString = NzFoundation::CzString(u"secret");
    join->requestId = 9;
    join->bodyLength = 12;
    registry.giveBack(join);
    auto* again = static_cast<CmJoinGameCmd*>(registry.takeInstance(CmJoinGameCmd::runtimeClass().classId));
    // With a different instance the checks below would pass without showing that anything was
    // reset.
    EXPECT_EQ(again, join); // the same instance, brought back to its defaults
    EXPECT_EQ(again->m_nChairId, 0u);
    EXPECT_TRUE(again->m_checkString.empty());
    EXPECT_EQ(again->requestId, 0u);
    EXPECT_EQ(again->bodyLength, 0u);
    registry.giveBack(again);
}

// The user information reply resets field by field: every field, the item
// arrays past the count included, comes back to a fresh object's value.
TEST(ClassRegistry, TakenUserInfoStartsFromDefaults)
{
    registerCommonCommands();
    CzClassRegistry& registry = CzClassRegistry::instance();
    const uint32_t id = CmUserInfoOp::runtimeClass().classId;
    auto* used = static_cast<CmUserInfoOp*>(registry.takeInstance(id));
    ASSERT_NE(used, nullptr);
    used->requestId = 5, used->sourceId = 6, used->bodyLength = 7;
    used->m_userId = 1, used->m_mask = 0x3F, used->m_word = 2, used->m_group2 = 3, used->m_picture = 4;
    used->m_nikeName = NzFoundation::CzString(u"王小明");
    used->m_sex = 'F', used->m_level = 8, used->m_empiricalValue = 9, used->m_modelId = 10, used->m_clothesId = 11;
    used->m_goldCredit = 12, used->m_wealth2 = 13, used->m_verifyFlag = 14, used->m_group16 = 15;
    used->m_itemCount = 2;
    for (auto& column : used->m_items)
        for (uint32_t& v : column)
            v = 99; // past the count too
    used->m_itemTexts.assign(2, NzFoundation::CzString(u"x"));
    registry.giveBack(used);

    // Every instance the pool holds is taken, so the used one is among them.
    std::vector<CmUserInfoOp*> taken;
    bool seen = false;
    for (size_t i = 0; i < NzFoundation::CzObjectPool::kKeepCount; ++i) {
        taken.push_back(static_cast<CmUserInfoOp*>(registry.takeInstance(id)));
        seen = seen || taken.back() == used;
    }
    // Stops the test if the instance was not seen, because the code below reads through the
    // pointer and may do so only while the test holds the instance again.
    ASSERT_TRUE(seen);
    const CmUserInfoOp fresh;
    const CmUserInfoOp& again = *used;
    EXPECT_EQ(again.requestId, fresh.requestId);
    EXPECT_EQ(again.sourceId, fresh.sourceId);
    EXPECT_EQ(again.bodyLength, fresh.bodyLength);
    EXPECT_EQ(again.m_mask, fresh.m_mask);
    EXPECT_EQ(again.m_itemCount, fresh.m_itemCount);
    // Compares the whole arrays, so a 99 left behind past the count is caught.
    EXPECT_EQ(std::memcmp(again.m_items, fresh.m_items, sizeof fresh.m_items), 0);
    EXPECT_TRUE(again.m_itemTexts.empty());
    // The rest through the wire: both written with every group.
    auto bytes = [](const CmUserInfoOp& o) {
        CmUserInfoOp copy = o;
        // Mask and count are overwritten in the copy so that every group and item slot is written;
        // their own reset values were compared directly above.
        copy.m_mask = 0x3F;
        copy.m_itemCount = CmUserInfoOp::kMaxEntries;
        NzFoundation::CzByteStream s(0);
        copy.serialize(s);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    };
    EXPECT_EQ(bytes(again), bytes(fresh));
    for (CmUserInfoOp* o : taken)
        registry.giveBack(o);
}

TEST(ClassRegistryDeathTest, TwoClassesWithOneIdStopTheProgram)
{
    registerCommonCommands();
    // A second name with the id of CmJoinGameCmd stands for a CRC collision, after which an id
    // would no longer name one class.
    static const NzFoundation::CzRuntimeClass impostor{
        "CmImpostor", classNameCrc("CmJoinGameCmd"), &NzMessaging::CzCommand::runtimeClass(),
        []() -> CzObject* { return new CmQuitGame(); }};
    // The block runs in a child process, so its exit does not end the test program. Googletest
    // matches the pattern against the child's standard error, which is why standard output is
    // redirected there.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO); // the message goes to standard output
            CzClassRegistry::instance().registerClass(impostor);
        },
        ::testing::ExitedWithCode(1), "There is conflict !!! Exit \\[CmJoinGameCmd\\]=\\[CmImpostor\\]");
}

}
