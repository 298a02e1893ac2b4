// gamed_soak: the real gamed with many landlord tables played by server-side
// players only, for thousands of hands. Each table has one watching client
// whose seat the server plays (take-over on at every deal); the watchers
// check that
//   - no table stalls (a notice at least every --stall-seconds),
//   - every hand's scores follow the scoring (landlord twice the unit, each
//     peasant the unit; unit = 10 x bid x 2^(bombs and rockets) x 2 on a spring),
//   - no deal shows a watcher another seat's cards,
// and the tool reports hands, hands per second and gamed's memory before and
// after. Exits 1 on any violation.
//
//   gamed_soak [--gamed PATH] [--tables N] [--hands N] [--seconds N] [--bot-act-ms N]
//              [--stall-seconds N] [--core N]
#include "GamedProcess.h"

#include "LordTestClient.h"

#include "cardgame/commands/CardGameCommands.h"
#include "foundation/commands/CommonCommands.h"
#include "foundation/core/CzLog.h"
#include "lord/commands/LordCommands.h"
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

constexpr int64_t kBaseScore = 10;

int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
    std::string gamedPath;
    uint32_t tables = 300;
    uint32_t hands = 5000;
    uint32_t seconds = 600; // at most
    uint32_t botActMs = 2;
    uint32_t stallSeconds = 15;
    int core = 0;
};

// One table as its watcher follows it, and what went wrong there.
struct TableWatch {
    LordTestClient* client = nullptr;
    int64_t lastNoticeMs = 0;
    uint32_t landlord = 0;
    uint32_t highestBid = 0;
    uint32_t bombs = 0;
    std::array<uint32_t, 3> plays{};
    std::array<uint32_t, 3> cardsLeft{};
    uint32_t winner = 0;
    uint64_t hands = 0;
    uint64_t scoreMismatches = 0;
    uint64_t hiddenCardLeaks = 0;

    int seatOf(uint32_t userId) const
    {
        for (int s = 0; s < 3; ++s)
            if (client->seatUsers[static_cast<size_t>(s)] == userId)
                return s;
        return -1;
    }

    void onCommand(NzMessaging::CzCommand& command)
    {
        lastNoticeMs = nowMs();
        if (auto* start = dynamic_cast<CgLordStart*>(&command)) {
            landlord = highestBid = bombs = winner = 0;
            plays = {};
            for (uint32_t s = 0; s < 3; ++s) {
                lord::CardList hand = start->seatHand(s);
                cardsLeft[s] = hand.count();
                if (start->seatUserIds[s] != client->userId())
                    for (const lord::CCard& c : hand)
                        hiddenCardLeaks += lord::isRealCard(c) ? 1 : 0;
            }
            // The server plays this seat too.
            CgLordEntrust entrust;
            entrust.userId = client->userId();
            entrust.on = 1;
            client->send(entrust);
        } else if (auto* bid = dynamic_cast<CgLordCallMu*>(&command)) {
            highestBid = std::max(highestBid, bid->bid);
        } else if (auto* decided = dynamic_cast<CgLordDecideLord*>(&command)) {
            landlord = decided->landlordId;
            if (int s = seatOf(landlord); s >= 0)
                cardsLeft[static_cast<size_t>(s)] += 3;
        } else if (auto* play = dynamic_cast<CgLordDiscard*>(&command)) {
            lord::CardList cards = play->play();
            lord::LordHandType type = cards.classify().type;
            bombs += type == lord::LordHandType::Bomb || type == lord::LordHandType::Rocket;
            if (int s = seatOf(play->userId); s >= 0) {
                ++plays[static_cast<size_t>(s)];
                uint32_t& left = cardsLeft[static_cast<size_t>(s)];
                left -= std::min(left, cards.count());
                if (left == 0)
                    winner = play->userId;
            }
        } else if (auto* score = dynamic_cast<CmGameScore*>(&command)) {
            ++hands;
            if (!scoresFollowTheRules(*score))
                ++scoreMismatches;
        }
    }

    bool scoresFollowTheRules(const CmGameScore& score) const
    {
        int ls = seatOf(landlord);
        if (ls < 0 || winner == 0)
            return false;
        bool landlordWon = winner == landlord;
        uint32_t peasantPlays = 0;
        for (int s = 0; s < 3; ++s)
            if (s != ls)
                peasantPlays += plays[static_cast<size_t>(s)];
        bool spring = landlordWon ? peasantPlays == 0 : plays[static_cast<size_t>(ls)] == 1;
        int64_t unit = kBaseScore * std::max<uint32_t>(highestBid, 1) * (int64_t(1) << std::min<uint32_t>(bombs, 20)) *
                       (spring ? 2 : 1);
        for (int s = 0; s < 3; ++s) {
            bool isLandlord = s == ls;
            int64_t amount = isLandlord ? 2 * unit : unit;
            int64_t expected = isLandlord == landlordWon ? amount : -amount;
            if (score.scores[static_cast<size_t>(s)] != expected)
                return false;
        }
        return true;
    }
};

bool parseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string name = argv[i], value = argv[i + 1];
        char* end = nullptr;
        unsigned long n = std::strtoul(value.c_str(), &end, 10);
        bool numeric = !value.empty() && *end == '\0';
        if (name == "--gamed")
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
    return argc % 2 == 1;
}

}

int main(int argc, char** argv)
{
    Options o;
    if (!parseOptions(argc, argv, o)) {
        std::fputs("usage: gamed_soak [--gamed PATH] [--tables N] [--hands N] [--seconds N] [--bot-act-ms N]\n"
                   "                  [--stall-seconds N] [--core N]\n",
                   stderr);
        return 2;
    }
    if (o.gamedPath.empty())
        o.gamedPath = defaultGamedPath();
    NzFoundation::CzLog::instance().setLevel(2);
    gamed::registerServerCommands("lord");

    RunFolder folder("gamed-soak");
    if (!folder.ready()) {
        std::fprintf(stderr, "gamed_soak: cannot make a temporary folder with a ticket key\n");
        return 1;
    }
    const servers::TicketKey& key = folder.key();
    GamedProcess server;
    std::string error;
    std::vector<std::string> args = {"--game", "lord", "--port", "0", "--quiet", "--ticket-key", folder.keyPath(),
                                     "--bot-wait-ms", "10", "--bot-act-ms", std::to_string(o.botActMs),
                                     "--next-hand-ms", "0", "--max-connections", "1000000",
                                     "--max-per-address", "1000000"};
    if (!server.start(o.gamedPath, args, o.core, folder.logPath(), 10000, error)) {
        std::fprintf(stderr, "gamed_soak: %s\n", error.c_str());
        return 1;
    }
    uint64_t rssIdle = server.rssKiB().value_or(0);

    std::vector<std::unique_ptr<LordTestClient>> clients;
    std::vector<TableWatch> tables(o.tables);
    platform::net::Poller poller;
    for (uint32_t t = 0; t < o.tables; ++t) {
        auto c = std::make_unique<LordTestClient>(server.port(), 5000 + t, key);
        if (!c->connect()) {
            std::fprintf(stderr, "gamed_soak: connect failed\n");
            return 1;
        }
        c->autoPlay = false;
        TableWatch& watch = tables[t];
        watch.client = c.get();
        watch.lastNoticeMs = nowMs();
        c->onCommand = [&watch](NzMessaging::CzCommand& command) { watch.onCommand(command); };
        c->join(t + 1, t % 3);
        c->ready();
        poller.add(c->fd(), t);
        clients.push_back(std::move(c));
    }

    auto handsDone = [&] {
        uint64_t n = 0;
        for (const TableWatch& w : tables)
            n += w.hands;
        return n;
    };
    std::vector<platform::net::PollEvent> events;
    auto pump = [&](int64_t untilMs) {
        while (nowMs() < untilMs) {
            poller.wait(events, 20);
            for (const auto& e : events)
                clients[e.userWord]->poll();
        }
    };

    // Warm-up: every table through its first hand, so memory starts from a working size.
    int64_t warmDeadline = nowMs() + 60000;
    while (nowMs() < warmDeadline && std::any_of(tables.begin(), tables.end(), [](const TableWatch& w) { return w.hands == 0; }))
        pump(nowMs() + 100);
    uint64_t rssStart = server.rssKiB().value_or(0), rssPeak = rssStart;
    uint64_t handsStart = handsDone();
    int64_t start = nowMs(), deadline = start + static_cast<int64_t>(o.seconds) * 1000;
    uint64_t stalls = 0;
    while (handsDone() - handsStart < o.hands && nowMs() < deadline) {
        pump(nowMs() + 1000);
        rssPeak = std::max(rssPeak, server.rssKiB().value_or(0));
        int64_t now = nowMs();
        for (TableWatch& w : tables)
            if (now - w.lastNoticeMs > static_cast<int64_t>(o.stallSeconds) * 1000) {
                ++stalls;
                std::fprintf(stderr, "gamed_soak: table %u silent for %lld ms\n", static_cast<unsigned>(&w - tables.data()) + 1,
                             static_cast<long long>(now - w.lastNoticeMs));
                w.lastNoticeMs = now; // count each silence once
            }
        if (!server.alive()) {
            std::fprintf(stderr, "gamed_soak: gamed died: %s\n", server.exitReport().c_str());
            return 1;
        }
    }
    double seconds = static_cast<double>(nowMs() - start) / 1000.0;
    uint64_t rssEnd = server.rssKiB().value_or(0);
    uint64_t hands = handsDone() - handsStart, mismatches = 0, leaks = 0;
    for (const TableWatch& w : tables) {
        mismatches += w.scoreMismatches;
        leaks += w.hiddenCardLeaks;
    }
    for (auto& c : clients)
        c->disconnect();
    bool clean = server.stop(10000);

    std::printf("== gamed soak: %u landlord tables, server-side players only ==\n", o.tables);
    std::printf("hands    %llu in %.1f s: %.1f hands/s (after a warm-up hand per table)\n",
                static_cast<unsigned long long>(hands), seconds, static_cast<double>(hands) / seconds);
    std::printf("memory   VmRSS idle %llu KiB; after warm-up %llu KiB, at the end %llu KiB, peak %llu KiB\n",
                static_cast<unsigned long long>(rssIdle), static_cast<unsigned long long>(rssStart),
                static_cast<unsigned long long>(rssEnd), static_cast<unsigned long long>(rssPeak));
    std::printf("checks   stalled tables %llu, scores off the rules %llu, other seats' cards seen %llu; gamed %s\n",
                static_cast<unsigned long long>(stalls), static_cast<unsigned long long>(mismatches),
                static_cast<unsigned long long>(leaks), server.exitReport().c_str());
    return stalls == 0 && mismatches == 0 && leaks == 0 && clean && hands > 0 ? 0 : 1;
}
