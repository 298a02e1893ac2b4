// A server-side player's decision on its turn (the win test, kongs, the
// discard by the hand-value heuristic) over hands in play, beside its anchor,
// the win test alone on the same hands.

#include "pavilion/rules/CgMjAutoPlayer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace pavilion;

// States at a random point of play, each with a seat to move.
std::vector<CgMjGameState> makeStates(size_t n)
{
    std::mt19937 rng(777);
    std::vector<CgMjGameState> states;
    while (states.size() < n) {
        CgMjGameState::Deal deal;
        deal.users = {1, 2, 3, 4};
        deal.wallTiles = CgMjGameState::fullSet();
        std::shuffle(deal.wallTiles.begin(), deal.wallTiles.end(), rng);
        for (uint8_t& d : deal.dice)
            d = static_cast<uint8_t>(rng() % 6 + 1);
        deal.throw3 = static_cast<uint8_t>(rng() % 11 + 2);
        CgMjGameState state;
        if (!state.deal(deal))
            continue;
        state.startPlay();
        int turns = static_cast<int>(rng() % 60);
        for (int t = 0; t < turns && state.phase() == MjPhase::Turn; ++t) {
            uint8_t seat = state.current();
            CgMjTurnChoice c = CgMjAutoPlayer::chooseTurn(state, seat);
            if (c.kind != CgMjTurnChoice::Kind::Discard || state.discard(seat, c.tile) != MjMoveError::None)
                break;
            if (state.claimant() != CgMjGameState::kNoSeat)
                state.passClaim(state.claimant());
            uint8_t drawer = 0, tile = 0;
            if (!state.drawNext(drawer, tile))
                break;
        }
        if (state.phase() == MjPhase::Turn)
            states.push_back(state);
    }
    return states;
}

void BM_ServerPlayerTurn(benchmark::State& st)
{
    const auto states = makeStates(256);
    size_t i = 0;
    for (auto _ : st) {
        const CgMjGameState& s = states[i++ % states.size()];
        benchmark::DoNotOptimize(CgMjAutoPlayer::chooseTurn(s, s.current()));
    }
}
BENCHMARK(BM_ServerPlayerTurn);

// The anchor: the win test alone, on the same states.
void BM_WinTestOnly(benchmark::State& st)
{
    const auto states = makeStates(256);
    size_t i = 0;
    for (auto _ : st) {
        const CgMjGameState& s = states[i++ % states.size()];
        benchmark::DoNotOptimize(s.winVerdict(s.current()));
    }
}
BENCHMARK(BM_WinTestOnly);

}
