#pragma once
// A scripted Crest player for tests: follows the deal from the server's
// notices with the client's own game state (other seats' cards hidden, as the
// client holds them) and, when asked, decides by the choices the test gives
// it. It records what a client would see, to check order and hidden cards.

#include "GamedTestClient.h"

#include "crest/rules/CrestGameState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The cards as a sorted multiset, to compare hands whatever their order.
std::vector<std::pair<uint32_t, uint32_t>> canonical(const crest::CardList& cards);

class CrestTestClient : public GamedTestClient {
public:
    CrestTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void ready();

    bool autoReady = true;
    // The player's choices; unset: pass every call, cast nothing off, no kicks.
    std::function<uint32_t(const crest::CardList& hand)> chooseCall;            // 0 passes
    std::function<bool(const crest::CardList& hand, crest::CardList& out)> chooseCastOff;
    std::function<bool(const crest::CardList& hand)> chooseKick;
    std::function<bool(const crest::CardList& hand)> chooseCounterKick;

    const crest::CrestGameState& state() const { return m_state; }
    const crest::CardList& hand() const;
    bool handRunning() const { return m_running; }

    // What the player has seen.
    std::vector<std::string> seen;        // class names of the game's notices, in order
    std::vector<uint32_t> notices;        // CmThrownMsg codes
    int handsStarted = 0, handsEnded = 0, scoresSeen = 0, snapshots = 0, reveals = 0, movesMade = 0;
    int subsidies = 0;
    std::array<int64_t, 3> lastScores{};
    std::array<int32_t, 3> lastWords{};
    std::vector<crest::CCard> othersDealtCards;   // other seats' cards in deal notices
    std::vector<crest::CCard> othersSnapshotCards; // other seats' cards in resume snapshots
    std::vector<crest::CardList> shownHands;      // hands opened by shown calls
    int ownShownMismatches = 0;                   // own shown hand not the hand the player holds
    crest::CrestGameState lastReveal;             // the state shown at the end of the last deal
    crest::CrestGameState lastSnapshot;           // the last resume snapshot

    int handsStartedCount() const override { return handsStarted; }
    int handsScoredCount() const override { return scoresSeen; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;
    void decide();
    crest::SeatHand* ownSeat();

    crest::CrestGameState m_state;
    bool m_running = false;
    bool m_castOffDecided = false;
    bool m_hasPlayed = false;
    bool m_acted = false; // a move is out and its notice not yet back
};
