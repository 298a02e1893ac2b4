#pragma once
// The seat ticket: the check string of a join. The lobby server signs it
// (HMAC-SHA256 over user id, chair id and expiry, with a secret shared with the
// game servers through a settings file); a game server verifies it on every
// join and binds the user id it names to the connection.
//
// Text form: "<userId>.<chairId>.<expiry>.<64 hex digits>", expiry in seconds
// since the epoch. Tickets are secrets of their holder: never log one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace servers {

struct SeatClaim {
    uint32_t userId = 0;
    uint32_t chairId = 0;
    uint64_t expiry = 0;
};

class TicketKey {
public:
    static constexpr size_t kSize = 32;

    // Reads the key from a file (64 hex digits); when the file is missing and
    // create is set, a new random key is written there with mode 0600.
    static std::optional<TicketKey> loadOrCreate(const std::string& path, bool create);
    static TicketKey fromBytes(const uint8_t (&bytes)[kSize]);

    std::string sign(const SeatClaim& claim) const;
    // The claim when the MAC matches and the ticket has not expired at now.
    std::optional<SeatClaim> verify(const std::string& ticket, uint64_t now) const;

private:
    std::vector<uint8_t> m_key;
};

// The default place of the shared key: <config folder>/server-ticket.key.
std::string defaultTicketKeyPath();

}
