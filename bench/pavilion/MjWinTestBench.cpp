// Speed of the mahjong hand search and of the full win test, over fixed sets of
// random complete and incomplete 14-tile hands holding 0, 1, 2 (and, for
// reference, 4) wildcard tiles.
//
// Anchors in the same run: the search of an incomplete hand (it answers no
// after trying every shape), and BM_AnySplit, the tests' count-based check
// that only answers whether a split exists, on the same hands as BM_Decompose.
// BM_WinTest reports the heap blocks it takes a hand.

#include "pavilion/rules/CgMjHandSplitter.h"
#include "pavilion/rules/CgMjWinTest.h"
#include "pavilion/rules/MjRandomHands.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Heap blocks taken, counted so that the win test can report its
// allocations a hand beside its time.
namespace {
std::atomic<size_t> g_allocations{0};
}

// GCC pairs the inlined malloc with the frees below and warns of a mismatch
// that is not there: every block here comes from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

using namespace pavilion;

constexpr size_t kHands = 256;

int wildcardTiles(const test::RandomHand& h)
{
    return test::countOf(h.tiles, h.wc1) + test::countOf(h.tiles, h.wc2);
}

// kHands hands holding exactly `wildcards` wildcard tiles; incomplete ones
// have one tile changed so that no split is left.
std::vector<CgMjWinTestInput> makeHands(int wildcards, bool complete)
{
    std::mt19937 rng(1234u + unsigned(wildcards) * 2 + (complete ? 1 : 0));
    std::vector<CgMjWinTestInput> hands;
    while (hands.size() < kHands) {
        test::RandomHand h = test::completeHand(rng, wildcards);
        if (!complete) {
            size_t i = rng() % h.tiles.size();
            uint8_t t = test::randomTile(rng);
            if (t == h.tiles[i] || test::countOf(h.tiles, t) >= 4)
                continue;
            h.tiles[i] = t;
            if (test::ReferenceChecker::isComplete(h))
                continue;
        }
        if (wildcardTiles(h) != wildcards)
            continue;
        CgMjWinTestInput in;
        std::copy(h.tiles.begin(), h.tiles.end(), in.tiles.begin());
        in.wildcard1 = h.wc1;
        in.wildcard2 = h.wc2;
        in.firstTurn = false;
        in.ownUserId = 1;
        in.dealerUserId = 2;
        hands.push_back(in);
    }
    return hands;
}

// Lists every decomposition of each hand, into a new analysis a hand or,
// with reuse, into one analysis kept from hand to hand, as a caller that
// lists many hands may do (the list's room is kept, so no allocation).
void listDecompositions(benchmark::State& state, bool reuse)
{
    const auto hands = makeHands(int(state.range(0)), state.range(1) != 0);
    std::vector<CgMjCardList> lists;
    for (const auto& in : hands) {
        const uint8_t codes[2] = {in.wildcard1, in.wildcard2};
        CgMjCardList list(codes, 2);
        list.addTiles(in.tiles.data(), 14);
        lists.push_back(list);
    }
    size_t i = 0;
    size_t decompositions = 0;
    CgMjHandAnalysis kept;
    for (auto _ : state) {
        CgMjHandSplitter splitter;
        splitter.setTiles(lists[i]);
        splitter.setWinTile(CgMjCard(hands[i].tiles[13]));
        if (reuse) {
            splitter.decomposeInto(kept);
            decompositions += kept.decompositionCount();
            benchmark::DoNotOptimize(kept);
        } else {
            CgMjHandAnalysis a = splitter.decomposeHand();
            decompositions += a.decompositionCount();
            benchmark::DoNotOptimize(a);
        }
        i = (i + 1) % lists.size();
    }
    state.counters["decompositions/hand"] = benchmark::Counter(double(decompositions) / double(state.iterations()));
}

void BM_Decompose(benchmark::State& state) { listDecompositions(state, false); }
void BM_DecomposeInto(benchmark::State& state) { listDecompositions(state, true); }

void BM_AnySplit(benchmark::State& state)
{
    const auto hands = makeHands(int(state.range(0)), state.range(1) != 0);
    std::vector<test::RandomHand> random;
    for (const auto& in : hands)
        random.push_back({std::vector<uint8_t>(in.tiles.begin(), in.tiles.end()), in.wildcard1, in.wildcard2});
    size_t i = 0;
    size_t complete = 0;
    for (auto _ : state) {
        complete += test::ReferenceChecker::isComplete(random[i]) ? 1 : 0;
        i = (i + 1) % random.size();
    }
    state.counters["complete"] = benchmark::Counter(double(complete) / double(state.iterations()));
}

void BM_WinTest(benchmark::State& state)
{
    const auto hands = makeHands(int(state.range(0)), state.range(1) != 0);
    const CgMjRuleSet rules = CgMjRuleSet::standard();
    const CgMjWinLimits limits;
    size_t i = 0;
    size_t wins = 0;
    const size_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        CgMjWinVerdict v = CgMjWinTest::isHuPai(hands[i], rules, limits);
        wins += v.win ? 1 : 0;
        benchmark::DoNotOptimize(v);
        i = (i + 1) % hands.size();
    }
    const size_t allocations = g_allocations.load() - allocationsBefore;
    state.counters["wins"] = benchmark::Counter(double(wins) / double(state.iterations()));
    state.counters["allocs/hand"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}

// Arguments: wildcard tiles held, complete (1) or not (0).
void handSets(benchmark::internal::Benchmark* b)
{
    for (int wildcards : {0, 1, 2, 4})
        for (int complete : {1, 0})
            b->Args({wildcards, complete});
    b->ArgNames({"wildcards", "complete"});
}

BENCHMARK(BM_Decompose)->Apply(handSets);
BENCHMARK(BM_DecomposeInto)->Apply(handSets);
BENCHMARK(BM_AnySplit)->Apply(handSets);
BENCHMARK(BM_WinTest)->Apply(handSets);

}
