// A thread that reads frames uses the commands it gave back again: each comes
// back at its defaults, only command classes are kept, two classes that share
// a place still decode, and what a thread keeps returns to the pools when the
// thread ends.

#include "foundation/commands/CmUserInfoOp.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzClassRegistry.h"
#include "foundation/messaging/CzMessage.h"

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using NzFoundation::CzClassRegistry;
using NzFoundation::classNameCrc;
using NzMessaging::CzCommand;
using NzMessaging::CzCommandPtr;
using NzMessaging::CzMessage;
using namespace foundation_test;
using cmdtest::body;
using cmdtest::u16le;
using cmdtest::varint;

namespace {

// u32 value. Two classes whose ids share their low eight bits.
class CmCacheProbe0 : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmCacheProbe0, NzMessaging::CzCommand)
};
class CmCacheProbe172 : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmCacheProbe172, NzMessaging::CzCommand)
};
static_assert((classNameCrc("CmCacheProbe0") & 0xFF) == (classNameCrc("CmCacheProbe172") & 0xFF));

// Never registered; counts its instances alive.
class CmUnregistered : public NzMessaging::CzU32Layout {
    NZ_DECLARE_CLASS(CmUnregistered, NzMessaging::CzCommand)
public:
    static inline int alive = 0;
    CmUnregistered() { ++alive; }
    CmUnregistered(const CmUnregistered& other) : NzMessaging::CzU32Layout(other) { ++alive; }
    CmUnregistered& operator=(const CmUnregistered&) = default;
    ~CmUnregistered() override { --alive; }
};

// A frame from user 1 with the given commands, each its class id and body.
Bytes frame(std::initializer_list<Bytes> commands)
{
    const Bytes payload = concat({{0x01, 0x00}, concat(commands)});
    return concat({{0xAB, 0x01}, u32le(uint32_t(payload.size())), payload});
}
Bytes command(const char* className, const Bytes& fields)
{
    return concat({u32le(classNameCrc(className)), body(fields)});
}
// CmSrvInfo: address 127.0.0.1, port 9001, the chair, then the ticket when given.
Bytes srvInfo(uint32_t chair, const char* ticket)
{
    Bytes fields = concat({{127, 0, 0, 1}, u16le(9001), varint(chair)});
    if (ticket)
        fields = concat({fields, varint(uint32_t(std::strlen(ticket))), Bytes(ticket, ticket + std::strlen(ticket))});
    return command("CmSrvInfo", fields);
}

class CommandCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerCommonCommands();
        CzClassRegistry::add<CmCacheProbe0>();
        CzClassRegistry::add<CmCacheProbe172>();
    }
    // The message holding the payload of a whole frame.
    static void load(CzMessage& m, const Bytes& f)
    {
        ASSERT_TRUE(m.decode(f.data() + CzMessage::kHeaderSize, f.size() - CzMessage::kHeaderSize));
    }
};

// An older sender's CmSrvInfo carries no ticket: the instance used again must
// not show the ticket of the frame before.
TEST_F(CommandCacheTest, ACommandUsedAgainStartsFromItsDefaults)
{
    CzMessage m;
    load(m, frame({srvInfo(120003, "seat-ticket-of-user-a")}));
    CzCommand* first = m.getCommand();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<CmSrvInfo*>(first)->m_ticket.utf8(), "seat-ticket-of-user-a");
    CzMessage::releaseCommand(first);

    load(m, frame({srvInfo(130001, nullptr)}));
    CzCommandPtr again = m.takeCommand();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again.get(), first); // the instance given back is used again
    auto* srv = static_cast<CmSrvInfo*>(again.get());
    EXPECT_EQ(srv->chairId, 130001u);
    EXPECT_EQ(srv->srvPort, 9001);
    EXPECT_TRUE(srv->m_ticket.empty());
}

// A reply with two items, then one without: the second shows none.
TEST_F(CommandCacheTest, AUserInfoReplyUsedAgainHoldsNoItemsOfTheOneBefore)
{
    const Bytes items = concat({varint(2), varint(101), varint(102), varint(5), varint(6), varint(7), varint(8),
                                varint(9), varint(10), {1, 'a'}, {1, 'b'}});
    CzMessage m;
    load(m, frame({command("CmUserInfoOp", concat({varint(7), u32le(0x20), u32le(0), items}))}));
    CzCommand* first = m.getCommand();
    ASSERT_NE(first, nullptr);
    auto* info = static_cast<CmUserInfoOp*>(first);
    ASSERT_EQ(info->m_itemCount, 2u);
    EXPECT_EQ(info->m_items[0][1], 102u);
    EXPECT_EQ(info->m_items[3][0], 9u);
    CzMessage::releaseCommand(first);

    load(m, frame({command("CmUserInfoOp", concat({varint(8), u32le(0), u32le(0)}))}));
    CzCommandPtr again = m.takeCommand();
    ASSERT_EQ(again.get(), first);
    EXPECT_EQ(info->m_userId, 8u);
    EXPECT_EQ(info->m_itemCount, 0u);
    EXPECT_TRUE(info->m_itemTexts.empty());
    for (const auto& column : info->m_items)
        for (uint32_t v : column)
            EXPECT_EQ(v, 0u);
}

TEST_F(CommandCacheTest, OnlyInstancesOfRegisteredCommandClassesAreUsedAgain)
{
    CzMessage m;
    // The base class is registered but is no command: a frame naming it ends,
    // also after an instance of it was given back.
    CzMessage::releaseCommand(new CzCommand());
    load(m, frame({command("CzCommand", {})}));
    EXPECT_EQ(m.getCommand(), nullptr);

    // A class that was never registered is destroyed when given back, and a
    // frame naming it ends.
    const int alive = CmUnregistered::alive;
    CzMessage::releaseCommand(new CmUnregistered());
    EXPECT_EQ(CmUnregistered::alive, alive);
    load(m, frame({command("CmUnregistered", u32le(5))}));
    EXPECT_EQ(m.getCommand(), nullptr);
}

TEST_F(CommandCacheTest, ClassesThatShareAPlaceBothDecode)
{
    CzMessage m;
    for (uint32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        load(m, frame({command("CmCacheProbe0", u32le(round)), command("CmCacheProbe172", u32le(100 + round)),
                       command("CmCacheProbe0", u32le(200 + round))}));
        // All three held at once, then given back in turn.
        CzCommandPtr a = m.takeCommand(), b = m.takeCommand(), c = m.takeCommand();
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(a->getClassId(), classNameCrc("CmCacheProbe0"));
        EXPECT_EQ(b->getClassId(), classNameCrc("CmCacheProbe172"));
        EXPECT_EQ(c->getClassId(), classNameCrc("CmCacheProbe0"));
        EXPECT_NE(a.get(), c.get());
        EXPECT_EQ(static_cast<CmCacheProbe0*>(a.get())->m_value, round);
        EXPECT_EQ(static_cast<CmCacheProbe172*>(b.get())->m_value, 100 + round);
        EXPECT_EQ(static_cast<CmCacheProbe0*>(c.get())->m_value, 200 + round);
        EXPECT_EQ(m.takeCommand(), nullptr);
    }
}

// A command given back is kept under its own class, also after a command of
// another class was assigned to it through the base, or copied from it.
TEST_F(CommandCacheTest, ACommandIsKeptUnderItsOwnClassAfterAssignments)
{
    CzMessage m;
    load(m, frame({command("CmCacheProbe0", u32le(1)), command("CmCacheProbe172", u32le(2))}));
    CzCommand* a = m.getCommand();
    CzCommand* b = m.getCommand();
    ASSERT_TRUE(a && b);
    static_cast<CzCommand&>(*a) = static_cast<const CzCommand&>(*b);
    CmCacheProbe172 copy(*static_cast<CmCacheProbe172*>(b));
    CzMessage::releaseCommand(a);
    CzMessage::releaseCommand(b);

    for (uint32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        load(m, frame({command("CmCacheProbe172", u32le(10 + round)), command("CmCacheProbe0", u32le(20 + round))}));
        CzCommandPtr second = m.takeCommand(), first = m.takeCommand();
        ASSERT_TRUE(second && first);
        EXPECT_NE(dynamic_cast<CmCacheProbe172*>(second.get()), nullptr);
        EXPECT_NE(dynamic_cast<CmCacheProbe0*>(first.get()), nullptr);
        EXPECT_EQ(static_cast<CmCacheProbe172*>(second.get())->m_value, 10 + round);
        EXPECT_EQ(static_cast<CmCacheProbe0*>(first.get())->m_value, 20 + round);
    }
    // The copy was never taken: it carries no class of a taken command.
    EXPECT_EQ(copy.getClassId(), classNameCrc("CmCacheProbe172"));
}

TEST_F(CommandCacheTest, WhatAThreadKeepsGoesBackToThePoolWhenItEnds)
{
    CzClassRegistry& registry = CzClassRegistry::instance();
    const uint32_t id = classNameCrc("CmCacheProbe172");
    const size_t idle = registry.idleCount(id);
    ASSERT_GT(idle, 0u);
    size_t idleWhileKept = 0;
    std::thread reader([&] {
        CzMessage m;
        load(m, frame({command("CmCacheProbe172", u32le(1))}));
        CzMessage::releaseCommand(m.getCommand());
        idleWhileKept = registry.idleCount(id);
    });
    reader.join();
    EXPECT_EQ(idleWhileKept, idle - 1); // kept by the thread, not by the pool
    EXPECT_EQ(registry.idleCount(id), idle);
}

}
