// Classification and the search of bigger plays over a fixed set of random
// 20-card hands and last plays of every kind.
#include "lord/rules/CardList.h"

#include "lord/rules/RandomPlays.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Fixture {
    std::vector<lord::CardList> hands;
    std::vector<lord::CardList> plays; // every kind, in turn

    Fixture()
    {
        std::mt19937 rng(12345);
        for (int i = 0; i < 1024; ++i) {
            hands.push_back(lordtest::randomHand(rng, 20));
            auto kind = static_cast<lord::LordHandType>(1 + i % 16);
            lord::CardList p;
            do
                p = lordtest::randomPlayOfKind(rng, kind);
            while (p.classify().type != kind);
            // Plays arrive in dealt order, not sorted.
            std::shuffle(p.begin(), p.end(), rng);
            plays.push_back(p);
        }
    }
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_GetLordType(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        lord::CardList p = f.plays[i++ & 1023];
        benchmark::DoNotOptimize(p.getLordType());
    }
}
BENCHMARK(BM_GetLordType);

void BM_Classify(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(f.plays[i++ & 1023].classify());
}
BENCHMARK(BM_Classify);

void BM_FindBigger(benchmark::State& state)
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        lord::CardList hand = f.hands[i & 1023];
        lord::CardList out;
        hand.findBigger(f.plays[(i * 7) & 1023], out);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(BM_FindBigger);

void BM_CopyHand(benchmark::State& state) // the copy the two benchmarks above include
{
    const Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        lord::CardList hand = f.hands[i++ & 1023];
        benchmark::DoNotOptimize(hand);
    }
}
BENCHMARK(BM_CopyHand);

}
