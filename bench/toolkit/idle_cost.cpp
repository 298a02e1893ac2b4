// idle_cost: what a program costs while nobody touches it, side by side with
// a plain loop that sleeps 1 ms (the anchor). Each program is started, left
// alone for a warm-up, then watched for a while: CPU time of all its threads
// (a share of one core) and their voluntary context switches (wake-ups).
// Run under Xvfb for windowed programs:
//   xvfb-run -a idle_cost [--seconds 10] [--warmup 3] "dialogdemo" "demo3d --data dir"
// Each quoted argument is one program and its arguments, split at blanks.
// --watch PID watches a program already running (a client a harness started),
// over the same seconds as the anchor, and leaves it running. Each
// program's threads are also shown by name (numbered workers of one pool
// together), so the figure says which thread costs what.

#include "platform/os/Process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double cpuSeconds = 0;
    uint64_t wakeups = 0;
    // By thread name ("llvmpipe-3" counts as "llvmpipe").
    std::map<std::string, std::pair<double, uint64_t>> byName;
};

std::string poolName(std::string name)
{
    size_t end = name.find_last_not_of("0123456789");
    if (end != std::string::npos && end + 1 < name.size() && end > 0 && name[end] == '-')
        name.resize(end);
    return name;
}

// CPU time from each thread's scheduler statistics (nanoseconds): the tick
// counts of /proc/<pid>/stat only sample which thread runs at each tick, and
// miss or over-charge short wake-ups. Threads that end
// between two samples are not counted (an idle program keeps its threads).
bool readSample(pid_t pid, Sample& out)
{
    out = {};
    std::error_code ec;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        if (!(sched >> ns))
            continue;
        any = true;
        uint64_t wakeups = 0;
        std::ifstream status(task.path() / "status");
        std::string name;
        for (std::string l; std::getline(status, l);) {
            if (l.rfind("Name:", 0) == 0)
                name = poolName(l.substr(l.find_first_not_of(" \t", 5)));
            if (l.rfind("voluntary_ctxt_switches:", 0) == 0)
                wakeups = std::stoull(l.substr(l.find(':') + 1));
        }
        out.cpuSeconds += ns / 1e9;
        out.wakeups += wakeups;
        if (task.path().filename() == std::to_string(pid))
            name += " (main)";
        auto& entry = out.byName[name];
        entry.first += ns / 1e9;
        entry.second += wakeups;
    }
    return any;
}

std::vector<std::string> split(const std::string& command)
{
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string resolve(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return dir + "/" + program;
    return program;
}

void stop(pid_t pid)
{
    platform::os::terminate(pid);
    if (platform::os::waitExit(pid, 2000) < 0) {
        ::kill(pid, SIGKILL); // a program that ignores SIGTERM (its own child)
        platform::os::waitExit(pid, 2000);
    }
}

struct Result {
    explicit Result(std::string n = {}) : name(std::move(n)) {}
    std::string name;
    double cpuPercent = 0, wakeupsPerSecond = 0;
    bool ok = false;
    // A program's threads by name (not the anchor's).
    std::vector<Result> threads;
};

// The threads that ran through both samples, by name (a thread that ended
// or began between them is left out).
std::vector<Result> threadRows(const Sample& a, const Sample& b, double wall)
{
    std::vector<Result> rows;
    for (const auto& [name, end] : b.byName) {
        auto begin = a.byName.find(name);
        if (begin == a.byName.end() || end.second < begin->second.second)
            continue;
        Result t("  thread " + name);
        t.cpuPercent = 100.0 * (end.first - begin->second.first) / wall;
        t.wakeupsPerSecond = double(end.second - begin->second.second) / wall;
        t.ok = t.cpuPercent >= 0;
        rows.push_back(t);
    }
    return rows;
}

Result measure(const std::string& name, const std::vector<std::string>& argv, double warmup, double seconds)
{
    Result r(name);
    pid_t pid = platform::os::spawn(resolve(argv[0]), argv, {});
    if (pid <= 0) {
        std::fprintf(stderr, "idle_cost: cannot start %s\n", argv[0].c_str());
        return r;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    Sample a, b;
    auto start = std::chrono::steady_clock::now();
    bool okA = readSample(pid, a);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    bool okB = readSample(pid, b);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop(pid);
    if (!okA || !okB) {
        std::fprintf(stderr, "idle_cost: %s ended early\n", name.c_str());
        return r;
    }
    r.cpuPercent = 100.0 * (b.cpuSeconds - a.cpuSeconds) / wall;
    r.wakeupsPerSecond = double(b.wakeups - a.wakeups) / wall;
    r.ok = true;
    if (argv[0] != platform::os::modulePath())
        r.threads = threadRows(a, b, wall);
    return r;
}

// A running program and the anchor over the same seconds; the program is left running.
std::vector<Result> watchBesideAnchor(pid_t pid, double seconds)
{
    std::vector<Result> out{Result("sleep 1 ms loop (anchor)"), Result("process " + std::to_string(pid))};
    pid_t anchor = platform::os::spawn(platform::os::modulePath(), {platform::os::modulePath(), "--sleep-loop"}, {});
    if (anchor <= 0)
        return out;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t pids[2] = {anchor, pid};
    Sample a[2], b[2];
    auto start = std::chrono::steady_clock::now();
    bool ok = readSample(pids[0], a[0]) && readSample(pids[1], a[1]);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    ok = readSample(pids[0], b[0]) && readSample(pids[1], b[1]) && ok;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop(anchor);
    for (int i = 0; i < 2 && ok; ++i) {
        out[i].cpuPercent = 100.0 * (b[i].cpuSeconds - a[i].cpuSeconds) / wall;
        out[i].wakeupsPerSecond = double(b[i].wakeups - a[i].wakeups) / wall;
        out[i].ok = true;
    }
    if (ok)
        out[1].threads = threadRows(a[1], b[1], wall);
    return out;
}

// The anchor: what a loop that sleeps 1 ms costs.
[[noreturn]] void sleepLoop()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}

int main(int argc, char** argv)
{
    double seconds = 10, warmup = 3;
    pid_t watched = 0;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--sleep-loop")
            sleepLoop();
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (a == "--warmup" && i + 1 < argc)
            warmup = std::atof(argv[++i]);
        else if (a == "--watch" && i + 1 < argc)
            watched = static_cast<pid_t>(std::atol(argv[++i]));
        else
            commands.push_back(a);
    }
    std::vector<Result> results;
    if (watched > 0) {
        results = watchBesideAnchor(watched, seconds);
    } else {
        results.push_back(measure("sleep 1 ms loop (anchor)", {platform::os::modulePath(), "--sleep-loop"}, 1, seconds));
        for (const std::string& c : commands)
            if (auto words = split(c); !words.empty())
                results.push_back(measure(c, words, warmup, seconds));
    }
    const Result& anchor = results.front();
    std::printf("%-48s %10s %12s %12s %12s\n", "program", "CPU %", "wake-ups/s", "CPU/anchor", "wake/anchor");
    std::vector<Result> rows;
    for (const Result& r : results) {
        rows.push_back(r);
        rows.insert(rows.end(), r.threads.begin(), r.threads.end());
    }
    for (const Result& r : rows) {
        if (!r.ok) {
            std::printf("%-48s %10s\n", r.name.c_str(), "failed");
            continue;
        }
        std::printf("%-48s %10.2f %12.1f %12.2f %12.2f\n", r.name.c_str(), r.cpuPercent, r.wakeupsPerSecond,
                    anchor.cpuPercent > 0 ? r.cpuPercent / anchor.cpuPercent : 0.0,
                    anchor.wakeupsPerSecond > 0 ? r.wakeupsPerSecond / anchor.wakeupsPerSecond : 0.0);
    }
    return 0;
}
