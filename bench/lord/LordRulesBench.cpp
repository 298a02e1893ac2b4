// Classification and the search of bigger plays over a fixed set of random
// 20-card hands and last plays of every kind.
#include "lord/rules/CardList.h"

#include "lord/rules/RandomPlays.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// Every hand against a play of every kind (16,384 cases), each call timed
// alone in a shuffled order (so no case runs with the branches it just
// trained): per case the least of five passes (load spikes drop out); reported
// are the slowest case,
// its kind, the median case and how many cases take 1 us or more.
void BM_FindBiggerEveryCase(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Fixture& f = fixture();
    constexpr int kPasses = 5;
    const size_t cases = f.hands.size() * 16;
    std::vector<uint32_t> order(cases);
    for (uint32_t i = 0; i < cases; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(99));
    std::vector<double> times(cases * kPasses);
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass)
            for (uint32_t c : order) {
                const size_t h = c / 16, k = c % 16;
                const lord::CardList& last = f.plays[(h * 16 + k) & 1023];
                auto start = Clock::now();
                lord::CardList hand = f.hands[h];
                lord::CardList out;
                hand.findBigger(last, out);
                benchmark::DoNotOptimize(out);
                times[c * kPasses + pass] = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            }
    }
    std::vector<double> perCase(cases);
    double slowest = 0;
    int slowestKind = 0;
    for (size_t c = 0; c < cases; ++c) {
        double* t = &times[c * kPasses];
        perCase[c] = *std::min_element(t, t + kPasses);
        if (perCase[c] > slowest) {
            slowest = perCase[c];
            slowestKind = static_cast<int>(c % 16 + 1);
        }
    }
    std::sort(perCase.begin(), perCase.end());
    state.counters["slowest_ns"] = slowest;
    state.counters["slowest_kind"] = slowestKind;
    state.counters["median_ns"] = perCase[cases / 2];
    state.counters["over_1us"] = double(std::count_if(perCase.begin(), perCase.end(), [](double t) { return t >= 1000; }));
}
BENCHMARK(BM_FindBiggerEveryCase)->Iterations(1)->Unit(benchmark::kMillisecond);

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
