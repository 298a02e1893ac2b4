// lobbyd_flood: the real lobbyd, run as scripts/start runs it (its normal log
// level, its output in a log file) but with 1,024 descriptors, under floods of
// connections from many loopback addresses, each address holding one
// connection at a time and opening the next as soon as it has gone:
//   silent   connections that send nothing (they make room for each other)
//   login    connections that send a wrong password for the demo account
//            and go once answered
//   web      connections to the web service that ask for update.xml
// While each flood runs, players arrive one by one, each from an address of
// its own, and send a good login. Reports per flood: connections made, the
// log's growth (bytes and MB a minute), the lines the log says it left out,
// and how many players logged in.
//   lobbyd_flood [--lobbyd PATH] [--seconds N] [--addresses N] [--players N]
//                [--floods silent,login,web]
// Run by hand; not a test.
#include "LoopbackSource.h"
#include "LobbyTreeFiles.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include "servers/lobbyd/AccountStore.h"

#include "atrium/commands/LobbyCommands.h"
#include "foundation/core/CzByteStream.h"
#include "foundation/core/CzLog.h"
#include "foundation/messaging/CzMessage.h"
#include "foundation/messaging/CzMsgChannel.h"
#include "platform/os/FileLimit.h"
#include "platform/os/Net.h"
#include "platform/os/Poller.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const char* kPassword = "player2024";

std::vector<uint8_t> loginFrame(const char* name, const char* password)
{
    CmLogin login;
    login.userName = NzFoundation::CzString(name);
    login.password = NzFoundation::CzString(password);
    login.domain = 1;
    login.requestId = 1;
    NzMessaging::CzMessage message;
    message.setCommand(login);
    NzFoundation::CzByteStream bytes(256);
    message.encode(bytes);
    return {bytes.data(), bytes.data() + bytes.size()};
}

// A non-blocking socket connecting from source (host order) to 127.0.0.1:port.
int connectFrom(uint32_t source, uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(source);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
        || (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Kind { Silent, Login, Web };

// One connection per address, opened again as soon as it has gone; what a
// connection sends once connected, and whether it goes once answered.
class Flood {
public:
    Flood(Kind kind, uint16_t port, size_t addresses) : m_kind(kind), m_port(port), m_slots(addresses)
    {
        if (kind == Kind::Login)
            m_request = loginFrame("demo", "wrong-guess");
        else if (kind == Kind::Web)
            m_request = {std::begin(kWebRequest), std::end(kWebRequest) - 1};
    }
    ~Flood()
    {
        for (Slot& s : m_slots)
            if (s.fd >= 0)
                ::close(s.fd);
    }
    void run(const std::atomic<bool>& stop)
    {
        std::vector<platform::net::PollEvent> events;
        uint8_t buffer[4096];
        while (!stop.load()) {
            for (size_t i = 0; i < m_slots.size(); ++i)
                if (m_slots[i].fd < 0)
                    open(i);
            m_poller.wait(events, 20);
            for (const platform::net::PollEvent& e : events) {
                Slot& s = m_slots[e.userWord];
                if (s.fd < 0)
                    continue;
                if (e.writable && !s.sent) {
                    s.sent = true;
                    if (!m_request.empty())
                        (void)::send(s.fd, m_request.data(), m_request.size(), MSG_NOSIGNAL);
                    m_poller.modify(s.fd, e.userWord, false);
                }
                if (e.readable || e.hangup) {
                    ssize_t n = ::recv(s.fd, buffer, sizeof buffer, 0);
                    // Closed by the server, or (asking ones) answered: go.
                    if (n == 0 || (n < 0 && errno != EAGAIN) || (n > 0 && m_kind != Kind::Silent))
                        drop(e.userWord);
                }
            }
        }
    }
    uint64_t connections() const { return m_connections; }

private:
    static constexpr char kWebRequest[] = "GET /atrium/update.xml HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    struct Slot {
        int fd = -1;
        bool sent = false;
    };
    void open(size_t i)
    {
        // 127.5.0.1, 127.5.0.2 ...: one address per slot.
        int fd = connectFrom(0x7F050001u + static_cast<uint32_t>(i), m_port);
        if (fd < 0)
            return;
        m_slots[i] = {fd, false};
        m_poller.add(fd, i, true);
        ++m_connections;
    }
    void drop(size_t i)
    {
        m_poller.remove(m_slots[i].fd);
        ::close(m_slots[i].fd);
        m_slots[i].fd = -1;
    }

    Kind m_kind;
    uint16_t m_port;
    std::vector<Slot> m_slots;
    std::vector<uint8_t> m_request;
    platform::net::Poller m_poller;
    uint64_t m_connections = 0;
};

// A player arriving from an address of his own: connects, sends a good
// login and waits for its answer; true when he got in.
bool playerLogsIn(uint16_t port, uint32_t source, const std::string& name)
{
    const int fd = bench::connectFromAddress(port, source);
    if (fd < 0)
        return false;
    NzMessaging::CzMsgChannel channel = NzMessaging::CzMsgChannel::adopt(fd);
    std::vector<uint8_t> frame = loginFrame(name.c_str(), kPassword);
    bool sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    bool in = false;
    for (auto until = Clock::now() + std::chrono::seconds(30); sent && Clock::now() < until;) {
        NzMessaging::CzMessage reply;
        int r = channel.receive(reply);
        if (r == NzMessaging::kChannelOk) {
            auto command = reply.takeCommand();
            if (command && command->sourceId == 1) {
                in = dynamic_cast<CmLoginOp*>(command.get()) != nullptr;
                break;
            }
            continue;
        }
        if (r != NzMessaging::kChannelNoData)
            break; // closed before its answer
        platform::net::waitReadable(fd, 50);
    }
    channel.close();
    return in;
}

uint64_t fileSize(const std::string& path)
{
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

// The log from offset on: its lines, and the lines it says it left out.
struct LogPart {
    uint64_t lines = 0;
    uint64_t leftOut = 0;
};
LogPart readPart(const std::string& path, uint64_t offset)
{
    std::ifstream in(path);
    in.seekg(static_cast<std::streamoff>(offset));
    LogPart part;
    std::string line;
    while (std::getline(in, line)) {
        ++part.lines;
        unsigned long long n = 0;
        char name[32];
        if (std::sscanf(line.c_str(), "%31[^:]: %llu more connection lines not logged", name, &n) == 2
            || std::sscanf(line.c_str(), "[Warning] %31[^:]: %llu more refusals not logged", name, &n) == 2)
            part.leftOut += n;
    }
    return part;
}

}

int main(int argc, char** argv)
{
    std::string lobbyd = LOBBYD_PATH;
    int seconds = 60;
    size_t addresses = 600;
    int players = 6;
    std::string floods = "silent,login,web";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--lobbyd"))
            lobbyd = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--addresses"))
            addresses = std::stoul(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--players"))
            players = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--floods"))
            floods = argv[i + 1];
    }
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    registerLobbyCommands();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::os::raiseOpenFileLimit();

    testsupport::TempFolder folder("lobbyd-flood");
    testsupport::writeLobbyTree(folder);
    {
        // Players' hashes at the cost real accounts have.
        std::string error;
        auto store = lobbyd::AccountStore::open(folder.file("lobbyd.db"), error);
        for (int i = 0; i < 3 * players; ++i)
            store->create("player" + std::to_string(i), kPassword, lobbyd::HashCost::interactive());
    }
    const std::string log = folder.file("lobbyd.log");
    e2e::ServerProcess server;
    // As scripts/start runs it, within 1,024 descriptors.
    server.start("/bin/sh",
                 {"-c", "ulimit -n 1024 && exec \"$0\" \"$@\"", lobbyd, "--port", "0", "--web-port", "0", "--database",
                  folder.file("lobbyd.db"), "--locations", folder.file("LocationCfg/locations.xml"), "--ticket-key",
                  folder.file("key"), "--gamed", "lord=127.0.0.1:7101", "--demo-name", "demo"},
                 log, {"LOBBYD_DEMO_PASSWORD=demo-secret"});
    const uint16_t lobbyPort = server.port(0);
    const uint16_t webPort = server.port(1);
    if (lobbyPort == 0 || webPort == 0) {
        std::fprintf(stderr, "lobbyd did not start:\n%s", server.log().c_str());
        return 1;
    }
    std::printf("lobbyd_flood: %s, %zu addresses, %d s a flood, %d players arriving in each\n", lobbyd.c_str(),
                addresses, seconds, players);
    std::printf("flood    connections   log bytes   MB/min   log lines   lines told left out   players in\n");
    int round = 0;
    for (const auto& [name, kind] : {std::pair{"silent", Kind::Silent}, std::pair{"login", Kind::Login},
                                     std::pair{"web", Kind::Web}}) {
        if (floods.find(name) == std::string::npos)
            continue;
        std::this_thread::sleep_for(std::chrono::seconds(2)); // the last flood's summaries
        const uint64_t before = fileSize(log);
        Flood flood(kind, kind == Kind::Web ? webPort : lobbyPort, addresses);
        std::atomic<bool> stop{false};
        const auto began = Clock::now();
        std::thread flooding([&] { flood.run(stop); });
        std::atomic<int> in{0};
        std::vector<std::thread> arriving;
        for (int p = 0; p < players; ++p) {
            arriving.emplace_back([&, p] {
                std::this_thread::sleep_until(began + std::chrono::milliseconds(seconds * 1000 * (2 * p + 1) / (2 * players)));
                std::string account = "player" + std::to_string(round * players + p);
                if (playerLogsIn(lobbyPort, 0x7F090001u + static_cast<uint32_t>(round * players + p), account))
                    ++in;
            });
        }
        std::this_thread::sleep_until(began + std::chrono::seconds(seconds));
        for (std::thread& t : arriving)
            t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
        stop = true;
        flooding.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the summaries of the flood's end
        const uint64_t grown = fileSize(log) - before;
        LogPart part = readPart(log, before);
        std::printf("%-8s %11llu   %9llu   %6.2f   %9llu   %19llu   %d of %d\n", name,
                    static_cast<unsigned long long>(flood.connections()), static_cast<unsigned long long>(grown),
                    static_cast<double>(grown) / 1e6 / elapsed * 60, static_cast<unsigned long long>(part.lines),
                    static_cast<unsigned long long>(part.leftOut), in.load(), players);
        ++round;
    }
    server.stop();
    return 0;
}
