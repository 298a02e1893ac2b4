// The seat ticket: what it carries in the clear, and that nothing of it can
// be changed without the key.
#include "servers/common/SeatTicket.h"

#include <gtest/gtest.h>

#include <string>

using servers::SeatClaim;
using servers::TicketKey;

namespace {

TicketKey key(uint8_t seed)
{
    uint8_t bytes[TicketKey::kSize];
    for (size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 3);
    return TicketKey::fromBytes(bytes);
}

constexpr uint64_t kNow = 1700000000;

TEST(SeatTicket, CarriesTheNicknameBesideTheUserAsHexDigits)
{
    // "Bob" is 42 6F 62 in UTF-8; "小.明" is E5 B0 8F 2E E6 98 8E.
    struct Row {
        const char* name;
        std::string nickname;
        std::string prefix;
    };
    const Row rows[] = {
        {"Latin", "Bob", "103.426f62.70002.1700000600."},
        {"Chinese with a dot", "小.明", "103.e5b08f2ee6988e.70002.1700000600."},
        {"none", "", "103..70002.1700000600."},
    };
    const TicketKey k = key(1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string ticket = k.issue(103, r.nickname, 70002, kNow + 600);
        EXPECT_EQ(ticket.substr(0, r.prefix.size()), r.prefix);
        EXPECT_EQ(ticket.size(), r.prefix.size() + 64);
        auto claim = k.verify(ticket, kNow);
        ASSERT_TRUE(claim);
        EXPECT_EQ(claim->userId, 103u);
        EXPECT_EQ(claim->nickname, r.nickname);
        EXPECT_EQ(claim->chairId, 70002u);
        EXPECT_EQ(claim->expiry, kNow + 600);
    }
}

TEST(SeatTicket, AnyChangeOrAnotherKeyIsRefused)
{
    const TicketKey k = key(1);
    const std::string good = k.issue(103, "Bob", 70002, kNow + 600);
    std::string upper = good;
    upper[4] = 'F'; // "426F62": the same bytes, not the form that was signed
    std::string alice = good;
    alice.replace(4, 6, "416c6963"); // "Alic"
    const std::string claim = good.substr(0, good.size() - 64); // up to and with the last dot
    const std::string mac = good.substr(good.size() - 64);
    std::string oneDigit = good;
    oneDigit.back() = oneDigit.back() == '0' ? '1' : '0';
    const std::string otherKeys = key(2).issue(103, "Bob", 70002, kNow + 600);
    struct Row {
        const char* name;
        std::string ticket;
        uint64_t now;
    };
    const Row rows[] = {
        {"another nickname", alice, kNow},
        {"the nickname's hex in capitals", upper, kNow},
        {"another user", "104" + good.substr(3), kNow},
        {"expired", good, kNow + 601},
        {"signed with another key", key(2).issue(103, "Bob", 70002, kNow + 600), kNow},
        {"the old form without a nickname", "103.70002.1700000600." + good.substr(good.size() - 64), kNow},
        {"a sixth part", good + ".00", kNow},
        {"not hex", "103.xyz.70002.1700000600." + good.substr(good.size() - 64), kNow},
        {"empty", "", kNow},
        // A MAC shorter than the real one must not pass as its prefix.
        {"the MAC cut off", claim, kNow},
        {"half the MAC", claim + mac.substr(0, 32), kNow},
        {"one hex digit of the MAC changed", oneDigit, kNow},
        {"the MAC of another key", claim + otherKeys.substr(otherKeys.size() - 64), kNow},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(k.verify(r.ticket, r.now));
    }
    EXPECT_TRUE(k.verify(good, kNow + 600));
}

TEST(SeatTicket, ALongNicknameIsCutAtACharacterBoundary)
{
    const TicketKey k = key(1);
    std::string nickname;
    for (int i = 0; i < 40; ++i)
        nickname += "龙"; // three bytes each: 120 bytes
    auto claim = k.verify(k.issue(9, nickname, 10000, kNow + 60), kNow);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->nickname, nickname.substr(0, 96)); // 32 whole characters
    std::string oneByteOver = std::string(95, 'a') + "é"; // the two-byte letter would end at byte 97
    claim = k.verify(k.issue(9, oneByteOver, 10000, kNow + 60), kNow);
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->nickname, std::string(95, 'a'));
}

}
