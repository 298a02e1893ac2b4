#pragma once
// The lobby reduced to its wire traffic: connects to lobbyd on loopback,
// sends requests with numbers of its own and a frame user id of its choice,
// and collects what comes back.

#include "FrameTestClient.h"

#include <cstdint>
#include <string>
#include <vector>

class LobbyTestClient : public FrameTestClient {
public:
    using FrameTestClient::FrameTestClient;

    // Sends one command; returns its request number (0 when the send failed).
    uint32_t send(NzMessaging::CzCommand& command, uint32_t headerUserId);
    uint32_t send(NzMessaging::CzCommand& command) { return send(command, userId); }

    // The login's answer: the user id on success, 0 and the refusal code otherwise.
    uint32_t login(const std::string& name, const std::string& password, uint32_t* refusal = nullptr);
    // The reply to a location change, or null.
    NzMessaging::CzCommandPtr move(uint32_t location);
    // The user's state (group 16) as the lobby answers a question about him; 0 without an answer.
    uint8_t askState(uint32_t subject);

    // The next command answering this request; others are kept for next().
    NzMessaging::CzCommandPtr reply(uint32_t requestId, int timeoutMs = 10000);
    // The next command of class T (others are dropped), or null.
    template <class T>
    std::unique_ptr<T, NzMessaging::CzCommandReleaser> nextOf(int timeoutMs = 10000)
    {
        while (NzMessaging::CzCommandPtr c = next(timeoutMs))
            if (dynamic_cast<T*>(c.get()))
                return std::unique_ptr<T, NzMessaging::CzCommandReleaser>(static_cast<T*>(c.release()));
        return nullptr;
    }
    void drop() { m_received.clear(); }

    uint32_t userId = 0;

private:
    uint32_t m_nextRequest = 1;
};

// The code of a refusal, or 0 when the command is not one.
uint32_t refusalCode(const NzMessaging::CzCommandPtr& command);
