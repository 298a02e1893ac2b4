#pragma once
// The seat ticket: the check string of a join. The lobby server signs it
// (HMAC-SHA256 over user id, nickname, chair id and expiry, with a secret
// shared with the game servers through a settings file); a game server
// verifies it on every join and binds the user id it names to the connection,
// and the chat server relays the nickname it names, never the sender's claim.
//
// Text form: "<userId>.<nickname>.<chairId>.<expiry>.<64 hex digits>", the
// nickname as hex digits of its UTF-8 bytes (empty when none), expiry in
// seconds since the epoch. Tickets are secrets of their holder: never log one.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace servers {

struct SeatClaim {
    SeatClaim(uint32_t user = 0, uint32_t chair = 0, uint64_t until = 0, std::string name = {})
        : userId(user), chairId(chair), expiry(until), nickname(std::move(name))
    {
    }

    uint32_t userId = 0;
    uint32_t chairId = 0;
    uint64_t expiry = 0;
    std::string nickname; // UTF-8, at most kMaxNicknameBytes
};

class TicketKey {
public:
    static constexpr size_t kSize = 32;
    // Longer nicknames are cut (at a character boundary) when signed.
    static constexpr size_t kMaxNicknameBytes = 96;

    // Reads the key from a file (64 hex digits); when the file is missing and
    // create is set, a new random key is written there with mode 0600.
    static std::optional<TicketKey> loadOrCreate(const std::string& path, bool create);
    static TicketKey fromBytes(const uint8_t (&bytes)[kSize]);

    // The ticket of a user (nickname in UTF-8) for a chair until expiry.
    std::string issue(uint32_t userId, const std::string& nickname, uint32_t chairId, uint64_t expiry) const;
    std::string sign(const SeatClaim& claim) const;
    // HMAC-SHA256 of a text under this key, as 64 hex digits.
    std::string mac(const std::string& text) const;
    // Whether mac is the MAC of text, compared in constant time.
    bool matches(const std::string& text, const std::string& mac) const;
    // The claim when the MAC matches, whatever its expiry: for a server that
    // can still ask the lobby server whether the seating is current.
    std::optional<SeatClaim> authentic(const std::string& ticket) const;
    // The claim when the MAC matches and the ticket has not expired at now.
    std::optional<SeatClaim> verify(const std::string& ticket, uint64_t now) const;

private:
    std::vector<uint8_t> m_key;
};

// The default place of the shared key: <config folder>/server-ticket.key.
std::string defaultTicketKeyPath();

}
