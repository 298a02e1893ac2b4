#pragma once
// A scripted pig player against gamed: it follows the hand with its own
// engine fed only the notices (as the pig client does, hidden cards and all)
// and, when asked, shows nothing and plays the engine's suggestion.

#include "GamedTestClient.h"

#include "pig/rules/CGameAL2.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class PigTestClient : public GamedTestClient {
public:
    PigTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void ready();

    bool autoReady = true;
    // Shows its showable cards instead of passing.
    bool showKinds = false;

    // What the player has seen, in order: the class name of every game notice.
    std::vector<std::string> order;
    std::vector<uint32_t> notices;
    std::vector<pig::CCard> othersSeenCards; // cards of other hands in deals and snapshots
    std::array<int64_t, 4> lastScores{};
    std::array<int64_t, 4> lastGains{};
    int64_t lastBase = 0;
    uint32_t ruleMode = 0;
    int handsStarted = 0;
    int handsEnded = 0;
    int scoresSeen = 0;
    int snapshots = 0;
    int tricksSeen = 0;
    int movesMade = 0;
    int playsSeen = 0;
    int entrustOn = 0; // CgGameEntrust notices turning take-over on for this player
    // Engine state when the hand ended (the mirror's own view).
    bool mirrorHandsEmptyAtEnd = false;

    const pig::CGameAL* mirror() const { return m_engine.get(); }
    bool handRunning() const { return m_running; }
    // The player sent a move and has not yet seen its notice (or refusal).
    bool moveInFlight() const { return m_acted; }

    int handsStartedCount() const override { return handsStarted; }
    int handsScoredCount() const override { return scoresSeen; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;
    void noteOthers(const pig::CGameAL& g);

    std::unique_ptr<pig::CGameAL> m_engine;
    bool m_running = false;
    bool m_acted = false;
};
