#pragma once
// Dice-bluffing tables on the server: two seats, five dice each thrown by the
// server, bids checked by the rules engine the client uses (count 2 to 10,
// face 1 to 6, a raise of the last bid), an open resolved by the engine, and
// the pot (base stake × 1 plus every bid's weight) to the winner.
//
// Each player sees only its own dice while bidding: the other player's five
// travel as ones with the player record's flag byte set (the codec admits
// faces 1 to 6 only). After the open every seat gets the resolved state with
// all ten dice as the snapshot command, then CmGameEnd and CmGameScore
// (result word 1 for the winner).

#include "servers/gamed/TableGame.h"

#include "dice/rules/CDiceAL.h"

namespace gamed {

class DiceGame : public TableGame {
public:
    static constexpr uint64_t kBaseStake = 100;
    // The flag byte of a player record whose dice are not shown.
    static constexpr uint8_t kDiceHidden = 1;

    explicit DiceGame(TableHost& host) : m_host(host) {}

    uint32_t seatCount() const override { return 2; }
    void startHand() override;
    bool handRunning() const override { return m_running; }
    bool onCommand(uint32_t seat, NzMessaging::CzCommand& command) override;
    void onTimer() override;
    void onPresenceChanged(uint32_t seat) override;
    void sendSnapshot(uint32_t seat) override;
    uint32_t resultWord(uint32_t seat) const override;

    const dice::CDiceAL& state() const { return m_state; }
    // What a seat may see of the state.
    dice::CDiceAL viewFor(uint32_t seat) const;

    struct Move {
        bool open = false;
        uint32_t count = 0, face = 0;
    };
    // The server-side player's move for the user to act: bid what its own dice
    // make likely, open a bid they make unlikely.
    static Move chooseMove(const dice::CDiceAL& state, uint32_t userId);

private:
    void scheduleTurn(bool afterShake = false);
    bool bid(uint32_t userId, uint32_t count, uint32_t face, uint8_t flag);
    bool open(uint32_t userId);
    bool automated(uint32_t userId) const;

    TableHost& m_host;
    dice::CDiceAL m_state;
    bool m_running = false;
    uint32_t m_firstOfNextHand = 0; // the last hand's loser bids first
};

}
