#pragma once
// A scripted mahjong player for tests and the load tool: follows the hand from
// the server's notices as the client does (its own tiles, a mirror of the
// wall's positions, the win test on its own hand) and, when asked, verifies,
// passes the doubling, wins, kongs, claims and discards by the hand-value
// heuristic. It also records what it was shown, so tests can check that
// nothing of the other hands or the wall reached it.

#include "GamedTestClient.h"

#include "pavilion/rules/CgMjGameState.h"

#include <array>
#include <cstdint>
#include <vector>

class MahjongTestClient : public GamedTestClient {
public:
    MahjongTestClient(uint16_t port, uint32_t userId, const servers::TicketKey& key)
        : GamedTestClient(port, userId, key)
    {
    }

    void verify();

    // Play policy.
    bool autoReady = true;
    bool autoReconnect = true;
    bool mayWin = true;
    bool mayKong = true;
    enum class Peng { Heuristic, Always, Never } peng = Peng::Heuristic;
    // Sends a peng on every other player's discard not offered to it.
    bool rogueClaims = false;
    // Answers claim offers but takes no turn: the table waits on this seat.
    bool holdTurn = false;

    bool handRunning() const { return m_running; }
    bool myTurn() const { return m_myTurn; }
    // The table waits on this seat's turn.
    bool holding() const { return holdTurn && m_myTurn && !m_acted; }
    const pavilion::CgMjSeat& hand() const { return m_hand; }
    const pavilion::CgMjWall& wall() const { return m_wall; }
    std::array<uint32_t, 4> seatUsers{};

    // What the player has seen.
    struct Win {
        uint32_t winner = 0;
        uint16_t rule = 0;
    };
    int joinReplies = 0;
    int joinAnswers = 0; // join replies that answered this client's last join
    uint32_t answeredChair = 0; // the chair those replies named
    int needReconnects = 0;
    int reconnectOps = 0;
    int verifyRequests = 0;
    int handsBegun = 0;
    int draws = 0;       // every draw at the table
    int discards = 0;    // every discard at the table
    int pengs = 0;
    int offers = 0;
    int badOffers = 0;   // offers of a claim this hand could not make
    int ownConcealedKongs = 0;
    int otherConcealedKongs = 0;
    int otherKongs = 0;
    int rogueClaimsSent = 0;
    int snapshots = 0;
    int showOthers = 0;
    int recordLists = 0;
    int drawnGames = 0;
    int failFlags = 0;
    int quitOps = 0;
    int leaveServerOps = 0;
    int obligated = 0;
    int lastTakeOverResult = -1;
    int lastReleaseResult = -1;
    // Hidden things that reached this player: another seat's concealed kong
    // tile, a draw of another seat, or the others' hands before the hand ended.
    int leaks = 0;
    std::vector<Win> wins;
    std::vector<uint32_t> notices;
    std::vector<int64_t> lastScores;
    std::vector<uint32_t> lastScorePlayers;
    uint8_t lastSnapshotTiles = 0;
    std::array<uint8_t, 32> lastSnapshotSets{}; // kind, tile for 4 sets of each seat
    int tableEvents = 0; // draws, discards, pengs and kongs of anyone, as every seat hears them
    int movesMade = 0;

    int handsStartedCount() const override { return handsBegun; }
    int handsScoredCount() const override { return recordLists; }
    int movesMadeCount() const override { return movesMade; }
    const std::vector<uint32_t>& noticeList() const override { return notices; }

private:
    void handle(NzMessaging::CzCommand& command) override;
    void act() override;
    bool handleHandStart(NzMessaging::CzCommand& command);
    bool handlePlay(NzMessaging::CzCommand& command);
    bool handleTable(NzMessaging::CzCommand& command);
    void replacement(uint8_t tile, uint8_t kongKind);
    void restore(const class CmRetrieveCurrMJSetInfoOp& snapshot);
    void resetHand();
    int seatOf(uint32_t userId) const;

    bool m_running = false;
    bool m_myTurn = false;
    bool m_acted = false;
    bool m_mayWinNow = false;
    bool m_doublingPending = false;
    uint8_t m_claimOffer = 0;
    uint8_t m_claimTile = 255;
    uint32_t m_dealerId = 0;
    uint32_t m_viewWindCode = 0xFFFFFFFF; // no hand yet: the first dealer sits or passes
    uint8_t m_wildcard1 = 255, m_wildcard2 = 255;
    pavilion::CgMjSeat m_hand;
    pavilion::CgMjWall m_wall;
    pavilion::CgMjWinLimits m_limits;
    std::vector<uint32_t> m_allowedRules;
};
