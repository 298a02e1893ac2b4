// gamed_soak: the real gamed with many landlord or mahjong tables played by
// server-side players only, for thousands of hands. Each table has one
// watching client whose seat the server plays (take-over on at every deal);
// the watchers check that
//   - no table stalls (a notice at least every --stall-seconds),
//   - every hand's scores follow the game's scoring (LordSoakTable.h,
//     MahjongSoakTable.h),
//   - no watcher is shown another seat's hidden cards or tiles,
// and the tool reports hands, hands per second and gamed's memory before and
// after. Exits 1 on any violation.
//
//   gamed_soak [--game lord|mahjong] [--gamed PATH] [--tables N] [--hands N] [--seconds N]
//              [--bot-act-ms N] [--stall-seconds N] [--core N]
#include "GamedProcess.h"
#include "LordSoakTable.h"
#include "MahjongSoakTable.h"

#include "foundation/core/CzLog.h"
#include "platform/os/Poller.h"
#include "servers/gamed/TableGame.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int64_t nowMs()
{
    return SoakTable::nowMs();
}

// The defaults run 300 three-handed tables until 5000 hands or 600 seconds, whichever comes first.
// An empty gamedPath means that main fills in defaultGamedPath().
struct Options {
    std::string game = "lord";
    std::string gamedPath;
    uint32_t tables = 300;
    uint32_t hands = 5000;
    uint32_t seconds = 600; // at most
    uint32_t botActMs = 2;
    uint32_t stallSeconds = 15;
    int core = 0;
};

// Reads the arguments as name and value pairs and stops at the first bad one. Each number has its
// own range: only --bot-act-ms and --core accept 0, and --tables stops at 20000.
bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        char* end = nullptr;
        unsigned long n = std::strtoul(value.c_str(), &end, 10);
        // strtoul stops at the first character it can't use, so "12x" leaves end on the x and is
        // refused. An empty value leaves end on the closing zero and would look like a number,
        // hence the separate test.
        bool numeric = !value.empty() && *end == '\0';
        if (name == "--game" && (value == "lord" || value == "mahjong"))
            o.game = value;
        else if (name == "--gamed")
            o.gamedPath = value;
        else if (name == "--tables" && numeric && n > 0 && n <= 20000)
            o.tables = static_cast<uint32_t>(n);
        else if (name == "--hands" && numeric && n > 0)
            o.hands = static_cast<uint32_t>(n);
        else if (name == "--seconds" && numeric && n > 0)
            o.seconds = static_cast<uint32_t>(n);
        else if (name == "--bot-act-ms" && numeric && n <= 60000)
            o.botActMs = static_cast<uint32_t>(n);
        else if (name == "--stall-seconds" && numeric && n > 0)
            o.stallSeconds = static_cast<uint32_t>(n);
        else if (name == "--core" && numeric && n < 1024)
            o.core = static_cast<int>(n);
        else {
            std::fprintf(stderr, "gamed_soak: unknown option or bad value: %s %s\n", name.c_str(), value.c_str());
            return false;
        }
    }
    // The loop never looks at a last name without its value, so it is refused here. argc counts
    // the program's name, so whole pairs make it odd: "gamed_soak --hands" gives 2 and fails.
    return argc % 2 == 1;
}

}

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs("usage: gamed_soak [--game lord|mahjong] [--gamed PATH] [--tables N] [--hands N] [--seconds N]\n"
                   "                  [--bot-act-ms N] [--stall-seconds N] [--core N]\n",
                   stderr);
        // 2 marks a wrong command line; a failed start or a violation exits with 1.
        return 2;
    }
    if (o.gamedPath.empty())
        o.gamedPath = defaultGamedPath();
    NzFoundation::CzLog::instance().setLevel(2);
    gamed::registerServerCommands(o.game);

    RunFolder folder("gamed-soak");
    if (!folder.ready()) {
        std::fprintf(stderr, "gamed_soak: cannot make a temporary folder with a ticket key\n");
        return 1;
    }
    // A reference into folder, and the tables are built with it, so folder has to be declared
    // before them and outlive them.
    const servers::TicketKey& key = folder.key();
    GamedProcess server;
    std::string error;
    // Port 0 lets the system choose a free port, which the tables then ask of server.port(). The
    // connection limits are set far above the 20000 tables allowed, since every watcher connects
    // from this one process.
    std::vector<std::string> args = {"--game", o.game, "--port", "0", "--quiet", "--ticket-key", folder.keyPath(),
                                     "--bot-wait-ms", "10", "--bot-act-ms", std::to_string(o.botActMs),
                                     "--next-hand-ms", "0", "--max-connections", "1000000",
                                     "--max-per-address", "1000000"};
    if (!server.start(o.gamedPath, args, o.core, folder.logPath(), 10000, error)) {
        std::fprintf(stderr, "gamed_soak: %s\n", error.c_str());
        return 1;
    }
    // A reading that fails counts as 0 KiB here and below, so a 0 in the report means that nothing
    // was read.
    uint64_t rssIdle = server.rssKiB().value_or(0);

    const bool mahjong = o.game == "mahjong";
    const uint32_t seats = mahjong ? 4 : 3;
    std::vector<std::unique_ptr<SoakTable>> tables;
    platform::net::Poller poller;
    for (uint32_t t = 0; t < o.tables; ++t) {
        std::unique_ptr<SoakTable> table;
        if (mahjong)
            table = std::make_unique<MahjongSoakTable>(server.port(), 5000 + t, key);
        else
            table = std::make_unique<LordSoakTable>(server.port(), 5000 + t, key);
        if (!table->client().connect()) {
            std::fprintf(stderr, "gamed_soak: connect failed\n");
            return 1;
        }
        table->lastNoticeMs = nowMs();
        // Tables are numbered from 1. The watchers' seats rotate, so that each seat's view gets
        // checked: with three seats, tables 1, 2, 3 and 4 are watched from seats 0, 1, 2 and 0.
        table->sit(t + 1, t % seats);
        // The poller hands t back as the event's userWord, and pump uses it as an index into
        // tables. The table must therefore be pushed at position t, and the vector must not be
        // reordered later.
        poller.add(table->client().fd(), t);
        tables.push_back(std::move(table));
    }

    auto handsDone = [&] {
        uint64_t n = 0;
        for (const auto& w : tables)
            n += w->hands;
        return n;
    };
    std::vector<platform::net::PollEvent> events;
    // Polls the watchers' clients until the given time. Nothing else polls them, so notices are
    // handled only while this runs, all on one thread. A wait lasts up to 20 ms, so pump can end a
    // little late.
    auto pump = [&](int64_t untilMs) {
        while (nowMs() < untilMs) {
            poller.wait(events, 20);
            for (const auto& e : events)
                tables[e.userWord]->client().poll();
        }
    };

    // Warm-up: every table through its first hand, so memory starts from a working size.
    int64_t warmDeadline = nowMs() + 60000;
    // Ends as soon as each table has finished a hand, or after 60 seconds. Running out of time is
    // not an error by itself: a table still at its first hand is then left to the stall check.
    while (nowMs() < warmDeadline && std::any_of(tables.begin(), tables.end(), [](const auto& w) { return w->hands == 0; }))
        pump(nowMs() + 100);
    uint64_t rssStart = server.rssKiB().value_or(0), rssPeak = rssStart;
    uint64_t handsStart = handsDone();
    int64_t start = nowMs(), deadline = start + static_cast<int64_t>(o.seconds) * 1000;
    uint64_t stalls = 0;
    // The target is looked at about once a second, so a run usually ends with somewhat more hands
    // than asked for. The rate stays right because it divides the hands really played by the time
    // really taken.
    while (handsDone() - handsStart < o.hands && nowMs() < deadline) {
        pump(nowMs() + 1000);
        // The peak is the highest of these readings, about one a second; a shorter rise between
        // two of them doesn't show.
        rssPeak = std::max(rssPeak, server.rssKiB().value_or(0));
        int64_t now = nowMs();
        for (size_t t = 0; t < tables.size(); ++t) {
            SoakTable& w = *tables[t];
            if (now - w.lastNoticeMs > static_cast<int64_t>(o.stallSeconds) * 1000) {
                ++stalls;
                std::fprintf(stderr, "gamed_soak: table %zu silent for %lld ms\n", t + 1,
                             static_cast<long long>(now - w.lastNoticeMs));
                // Restarting the clock keeps one silence from being reported every second. A table
                // that stays silent counts again after another full stallSeconds: with 15, a
                // silence of 40 seconds counts twice.
                w.lastNoticeMs = now; // count each silence once
            }
        }
        if (!server.alive()) {
            std::fprintf(stderr, "gamed_soak: gamed died: %s\n", server.exitReport().c_str());
            return 1;
        }
    }
    double seconds = static_cast<double>(nowMs() - start) / 1000.0;
    // Read while the watchers are still connected, so that it compares with rssStart, which was
    // taken under the same load.
    uint64_t rssEnd = server.rssKiB().value_or(0);
    // hands leaves out the warm-up, but the mismatches and leaks summed below include it: a
    // violation in a table's first hand fails the run too.
    uint64_t hands = handsDone() - handsStart, mismatches = 0, leaks = 0;
    for (const auto& w : tables) {
        mismatches += w->scoreMismatches;
        leaks += w->hiddenLeaks;
    }
    for (auto& w : tables)
        w->client().disconnect();
    // The result goes into the exit code, so a gamed that doesn't stop properly fails the soak
    // even when every table was right.
    bool clean = server.stop(10000);

    std::printf("== gamed soak: %u %s tables, server-side players only ==\n", o.tables, o.game.c_str());
    std::printf("hands    %llu in %.1f s: %.1f hands/s (after a warm-up hand per table)\n",
                static_cast<unsigned long long>(hands), seconds, static_cast<double>(hands) / seconds);
    std::printf("memory   VmRSS idle %llu KiB; after warm-up %llu KiB, at the end %llu KiB, peak %llu KiB\n",
                static_cast<unsigned long long>(rssIdle), static_cast<unsigned long long>(rssStart),
                static_cast<unsigned long long>(rssEnd), static_cast<unsigned long long>(rssPeak));
    std::printf("checks   stalled tables %llu, scores off the rules %llu, other seats' hidden cards or tiles seen %llu; gamed %s\n",
                static_cast<unsigned long long>(stalls), static_cast<unsigned long long>(mismatches),
                static_cast<unsigned long long>(leaks), server.exitReport().c_str());
    // Without the test of hands, a run in which no hand ended after the warm-up would pass, having
    // checked next to nothing.
    return stalls == 0 && mismatches == 0 && leaks == 0 && clean && hands > 0 ? 0 : 1;
}
