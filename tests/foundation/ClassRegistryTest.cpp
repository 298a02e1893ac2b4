#include "foundation/core/CzClassRegistry.h"

#include "foundation/commands/CommonCommands.h"
#include "foundation/messaging/CzCommand.h"

#include <gtest/gtest.h>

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
    CmPoolProbe(const CmPoolProbe& other) : NzMessaging::CzCommand(other), value(other.value) { ++alive; }
    CmPoolProbe& operator=(const CmPoolProbe&) = default;
    ~CmPoolProbe() override { --alive; }
    uint32_t value = 0;
};

TEST(ClassRegistry, ClassIdIsTheNameCrc)
{
    static_assert(classNameCrc("CmJoinGameCmd") == 0xA09512E9u);
    EXPECT_EQ(classNameCrc("CmQuitGame"), 0x62FC183Eu);
    registerCommonCommands();
    CmJoinGameCmd join;
    EXPECT_EQ(join.getClassId(), 0xA09512E9u);
    EXPECT_STREQ(join.getClassName(), "CmJoinGameCmd");
    EXPECT_STREQ(join.getBaseClassName(), "CzCommand");
    EXPECT_EQ(join.getBaseClassId(), classNameCrc("CzCommand"));
    EXPECT_TRUE(join.hasBaseClass());
    EXPECT_FALSE(CzObject().hasBaseClass());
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
    const int aliveAtStart = CmPoolProbe::alive;

    std::vector<CzObject*> taken;
    for (int i = 0; i < 11; ++i) {
        taken.push_back(registry.takeInstance(id));
        ASSERT_NE(taken.back(), nullptr);
    }
    EXPECT_EQ(registry.idleCount(id), 0u);
    EXPECT_EQ(CmPoolProbe::alive, aliveAtStart + 1); // the eleventh was created

    for (CzObject* o : taken)
        registry.giveBack(id, o);
    EXPECT_EQ(registry.idleCount(id), 10u);
    EXPECT_EQ(CmPoolProbe::alive, aliveAtStart); // the eleventh was destroyed

    // An id without a pool destroys the instance instead of keeping it.
    registry.giveBack(0x12345678u, new CmPoolProbe());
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
    EXPECT_EQ(again, join); // the same instance, brought back to its defaults
    EXPECT_EQ(again->m_nChairId, 0u);
    EXPECT_TRUE(again->m_checkString.empty());
    EXPECT_EQ(again->requestId, 0u);
    EXPECT_EQ(again->bodyLength, 0u);
    registry.giveBack(again);
}

TEST(ClassRegistryDeathTest, TwoClassesWithOneIdStopTheProgram)
{
    registerCommonCommands();
    static const NzFoundation::CzRuntimeClass impostor{
        "CmImpostor", classNameCrc("CmJoinGameCmd"), &NzMessaging::CzCommand::runtimeClass(),
        []() -> CzObject* { return new CmQuitGame(); }};
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO); // the message goes to standard output
            CzClassRegistry::instance().registerClass(impostor);
        },
        ::testing::ExitedWithCode(1), "There is conflict !!! Exit \\[CmJoinGameCmd\\]=\\[CmImpostor\\]");
}

}
