#pragma once
// A goal measured side by side with its anchor in one run: blocks of frames
// of each, alternated on the same window, so that the load of a shared
// machine falls on both alike. Each block ends with finish() (the frames
// drawn so far done), then its time is taken. The benchmark reports the mean
// frame of each and their ratio as counters (goal_ms, anchor_ms, ratio), and
// the CPU time of all the process's threads per frame (goal_cpu_ms,
// anchor_cpu_ms: a software rasteriser's threads included), which waits on a
// busy machine inflate less; the iteration time is one block of each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace bench {

struct SideBySide {
    std::function<void()> goalFrame;   // one frame of what is measured
    std::function<void()> anchorFrame; // one frame of the anchor
    std::function<void()> finish;      // waits for the frames drawn so far
    // Called before each block of the goal and of the anchor (may be empty).
    std::function<void()> beforeGoal, beforeAnchor;
    int framesPerBlock = 8;

    void run(benchmark::State& state) const
    {
        using Clock = std::chrono::steady_clock;
        auto cpuNow = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
        };
        double goalSeconds = 0, anchorSeconds = 0, goalCpu = 0, anchorCpu = 0;
        int64_t blocks = 0;
        auto block = [&](const std::function<void()>& before, const std::function<void()>& frame, double& seconds,
                         double& cpu) {
            if (before)
                before();
            if (finish)
                finish();
            const auto start = Clock::now();
            const double cpuStart = cpuNow();
            for (int i = 0; i < framesPerBlock; ++i)
                frame();
            if (finish)
                finish();
            cpu += cpuNow() - cpuStart;
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
        };
        for (auto _ : state) {
            block(beforeGoal, goalFrame, goalSeconds, goalCpu);
            block(beforeAnchor, anchorFrame, anchorSeconds, anchorCpu);
            ++blocks;
        }
        if (blocks == 0)
            return;
        const double frames = double(blocks) * framesPerBlock;
        state.counters["goal_ms"] = 1000.0 * goalSeconds / frames;
        state.counters["anchor_ms"] = 1000.0 * anchorSeconds / frames;
        state.counters["goal_cpu_ms"] = 1000.0 * goalCpu / frames;
        state.counters["anchor_cpu_ms"] = 1000.0 * anchorCpu / frames;
        state.counters["ratio"] = anchorSeconds > 0 ? goalSeconds / anchorSeconds : 0.0;
    }
};

}
