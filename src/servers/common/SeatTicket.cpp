/*
 * Loads or creates the servers' shared key and uses it to sign and check seat tickets and other
 * texts. A ticket is five parts joined by dots: user id, nickname in hex, chair id, expiry, and
 * the HMAC-SHA256 of the text before it. sign builds one from a claim; authentic parses a ticket,
 * signs the parsed claim again and compares the two, and verify adds the expiry check. Keys come
 * from loadOrCreate, which also initialises libsodium, or from fromBytes, which doesn't.
 */
#include "servers/common/SeatTicket.h"
#include "foundation/core/TextUtils.h"

#include "platform/os/Process.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sodium.h>
#include <sys/stat.h>

namespace servers {

namespace {

// Digits of the numbers, the nickname's hex digits, the dots and the MAC.
constexpr size_t kMaxTicketSize = 3 * 20 + 2 * TicketKey::kMaxNicknameBytes + 4 + 64;

std::string toHex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

bool fromHex(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// The nickname cut to the cap without splitting a UTF-8 sequence.
std::string cappedNickname(const std::string& nickname)
{
    if (nickname.size() <= TicketKey::kMaxNicknameBytes)
        return nickname;
    size_t keep = TicketKey::kMaxNicknameBytes;
    // nickname[keep] is the first byte cut off; while it is a continuation byte, the cut lies
    // inside a character and moves back. A character that starts one byte before the cap is thus
    // dropped whole.
    while (keep > 0 && (static_cast<uint8_t>(nickname[keep]) & 0xC0) == 0x80)
        --keep;
    return nickname.substr(0, keep);
}

// Hex keeps a dot in the nickname from adding a part. User 7, "Al", chair 3 and expiry 100 give
// "7.416c.3.100".
std::string claimText(const SeatClaim& c)
{
    std::string nickname = cappedNickname(c.nickname);
    return std::to_string(c.userId) + "." + toHex(reinterpret_cast<const uint8_t*>(nickname.data()), nickname.size()) +
           "." + std::to_string(c.chairId) + "." + std::to_string(c.expiry);
}

}

std::optional<TicketKey> TicketKey::loadOrCreate(const std::string& path, bool create)
{
    if (sodium_init() < 0)
        return std::nullopt;
    TicketKey key;
    std::ifstream in(path);
    if (in) {
        std::string hex;
        in >> hex;
        // A key file that exists but doesn't hold kSize bytes of hex is an error even with create
        // set; it is not replaced, as other servers may share that path.
        if (!fromHex(hex, key.m_key) || key.m_key.size() != kSize)
            return std::nullopt;
        return key;
    }
    if (!create)
        return std::nullopt;
    key.m_key.resize(kSize);
    randombytes_buf(key.m_key.data(), kSize);
    // Written whole under a private name, then linked into place: two servers
    // starting together end up with the one key that got there first.
    std::string tmp = path + ".tmp." + toHex(key.m_key.data(), 4);
    // "x" makes the open fail if the name already exists, so another server's temporary file is
    // not overwritten.
    std::FILE* f = std::fopen(tmp.c_str(), "wx");
    if (!f)
        return std::nullopt;
    ::chmod(tmp.c_str(), 0600);
    std::string hex = toHex(key.m_key.data(), kSize);
    bool ok = std::fputs(hex.c_str(), f) >= 0;
    ok = std::fclose(f) == 0 && ok;
    std::error_code linked;
    // A hard link fails when path already exists, where a rename would replace the key another
    // server may have loaded.
    if (ok)
        std::filesystem::create_hard_link(tmp, path, linked);
    // After a successful link the key stays reachable under path; this drops just the temporary
    // name.
    std::remove(tmp.c_str());
    if (!ok)
        return std::nullopt;
    // Passing false ends it after one more try: if the file can't be read there either, the result
    // is empty.
    if (linked)
        return loadOrCreate(path, false); // another server made it first
    return key;
}

TicketKey TicketKey::fromBytes(const uint8_t (&bytes)[kSize])
{
    TicketKey key;
    key.m_key.assign(bytes, bytes + kSize);
    return key;
}

std::string TicketKey::issue(uint32_t userId, const std::string& nickname, uint32_t chairId, uint64_t expiry) const
{
    return sign(SeatClaim{userId, chairId, expiry, nickname});
}

std::string TicketKey::mac(const std::string& text) const
{
    uint8_t mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, m_key.data(), m_key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return toHex(mac, sizeof mac);
}

bool TicketKey::matches(const std::string& text, const std::string& given) const
{
    std::string expected = mac(text);
    // An empty key matches nothing, since anyone could compute its MACs. Sizes are compared first
    // because sodium_memcmp reads the same number of bytes from both, in a time that doesn't
    // depend on where they differ.
    return !m_key.empty() && given.size() == expected.size()
        && sodium_memcmp(expected.data(), given.data(), given.size()) == 0;
}

std::string TicketKey::sign(const SeatClaim& claim) const
{
    std::string text = claimText(claim);
    return text + "." + mac(text);
}

std::optional<SeatClaim> TicketKey::authentic(const std::string& ticket) const
{
    // The size limit comes before splitting, so an overlong ticket costs no parsing.
    if (ticket.size() > kMaxTicketSize || m_key.empty())
        return std::nullopt;
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t dot; (dot = ticket.find('.', from)) != std::string::npos; from = dot + 1)
        parts.push_back(ticket.substr(from, dot - from));
    parts.push_back(ticket.substr(from));
    if (parts.size() != 5)
        return std::nullopt;
    uint64_t user, chair, expiry;
    std::vector<uint8_t> nickname;
    // The ids are parsed as 64-bit and checked against UINT32_MAX, so a larger number is refused
    // instead of wrapping round to another user or chair.
    if (!NzFoundation::parseDecimal(parts[0], user) || !fromHex(parts[1], nickname) || !NzFoundation::parseDecimal(parts[2], chair)
        || !NzFoundation::parseDecimal(parts[3], expiry) || user > UINT32_MAX || chair > UINT32_MAX
        || nickname.size() > kMaxNicknameBytes)
        return std::nullopt;
    SeatClaim claim{static_cast<uint32_t>(user), static_cast<uint32_t>(chair), expiry,
                    std::string(nickname.begin(), nickname.end())};
    // Comparing the whole ticket covers the MAC, which is never parsed by itself, and also the
    // spelling: fromHex accepts capital hex digits, but claimText writes small ones, so such a
    // ticket fails.
    std::string expected = sign(claim);
    if (expected.size() != ticket.size() || sodium_memcmp(expected.data(), ticket.data(), ticket.size()) != 0)
        return std::nullopt;
    return claim;
}

std::optional<SeatClaim> TicketKey::verify(const std::string& ticket, uint64_t now) const
{
    auto claim = authentic(ticket);
    // The expiry second itself still counts: expiry 100 passes at now 100 and fails at 101.
    if (claim && claim->expiry < now)
        return std::nullopt;
    return claim;
}

std::string defaultTicketKeyPath()
{
    return platform::os::configFolder() + "/server-ticket.key";
}

}
