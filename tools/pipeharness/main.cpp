// pipeharness: plays the lobby's side of the pipe pair for one game client.
// It starts the client as the lobby would, sends it the game server and its
// seat (with a seat ticket signed by the servers' shared key), then prints one
// line per command the client sends back, and "exit N" when the client ends.
// Lines on standard input act as the lobby: "quit" asks the client to leave,
// "join TABLE SEAT" moves it to another seat, "end" ends it.
#include "LobbyPipeHarness.h"

#include "foundation/commands/CommonCommands.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"
#include "servers/common/CommandLine.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};
void onSignal(int) { g_stop = true; }

const char* kUsage =
    "usage: pipeharness --client PATH --login NAME --user-id N --port N --table N --seat N\n"
    "                   [--param TEXT] [--nickname NAME] [--server HOST] [--ticket-key FILE]\n"
    "                   [--ticket-seconds N]\n"
    "                   [--seats N] [--timeout-ms N]\n";

// Standard input, read without blocking, cut into lines.
class InputLines {
public:
    bool next(std::string& line)
    {
        if (m_open && platform::os::waitReadable(0, 0)) {
            char chunk[256];
            platform::os::PipeResult r = platform::os::readFd(0, chunk, sizeof chunk);
            if (r.status == platform::os::PipeIo::Done)
                m_buffer.append(chunk, r.bytes);
            else if (r.status != platform::os::PipeIo::NoData)
                m_open = false;
        }
        size_t end = m_buffer.find('\n');
        if (end == std::string::npos)
            return false;
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
    }

private:
    std::string m_buffer;
    bool m_open = true;
};

// Acts on one line of standard input; false when the client is to be ended.
bool obey(pipeharness::LobbyPipeHarness& harness, const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "quit")
        harness.sendQuit();
    else if (verb == "end")
        return false;
    else if (uint32_t table, seat; verb == "join" && (words >> table >> seat))
        harness.sendJoin(table, seat);
    else if (!verb.empty())
        std::fprintf(stderr, "pipeharness: unknown input \"%s\"\n", line.c_str());
    return true;
}

}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    pipeharness::HarnessOptions options;
    std::string server = "127.0.0.1", keyPath = servers::defaultTicketKeyPath(), error;
    uint32_t seats = 4;
    uint64_t timeoutMs = 0;
    servers::CommandLine line;
    line.text("--client", options.clientPath)
        .text("--login", options.loginName)
        .text("--nickname", options.nickname)
        .text("--param", options.launchParameter)
        .number("--user-id", 1, 0xFFFFFFFF, options.userId)
        .text("--server", server)
        .number("--port", 1, 65535, options.serverPort)
        .number("--table", 0, 429495, options.tableId)
        .number("--seat", 0, CmJoinGameCmdOp::kMaxSeats - 1, options.seatIndex)
        .text("--ticket-key", keyPath)
        .number("--ticket-seconds", 1, 365ull * 24 * 3600, options.ticketSeconds)
        .number("--seats", 1, CmJoinGameCmdOp::kMaxSeats, seats)
        .number("--timeout-ms", 0, 24ull * 3600 * 1000, timeoutMs);
    if (!line.parse(argc, argv, error) || options.clientPath.empty() || options.loginName.empty()
        || options.userId == 0 || options.serverPort == 0) {
        std::fprintf(stderr, "pipeharness: %s\n%s", error.empty() ? "missing option" : error.c_str(), kUsage);
        return 2;
    }
    options.serverAddress = platform::net::resolveIPv4(server);
    if (options.serverAddress == 0xFFFFFFFF) {
        std::fprintf(stderr, "pipeharness: cannot resolve %s\n", server.c_str());
        return 2;
    }
    auto key = servers::TicketKey::loadOrCreate(keyPath, true);
    if (!key) {
        std::fprintf(stderr, "pipeharness: cannot read or create the ticket key %s\n", keyPath.c_str());
        return 1;
    }
    // Join replies carry as many seats as the client's game has.
    CmJoinGameCmdOp::setProcessSeatForm(seats);

    pipeharness::LobbyPipeHarness harness(*key);
    if (!harness.start(options, error)) {
        std::fprintf(stderr, "pipeharness: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    InputLines input;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        std::string text;
        while (input.next(text))
            if (!obey(harness, text))
                g_stop = true;
        if (g_stop || (timeoutMs > 0 && std::chrono::steady_clock::now() >= deadline)) {
            timedOut = !g_stop;
            harness.terminate();
            break;
        }
        pipeharness::ClientCommand command;
        pipeharness::NextResult r = harness.next(command, 50);
        if (r == pipeharness::NextResult::Command)
            std::printf("%s\n", pipeharness::describeClientCommand(command).c_str());
        else if (r == pipeharness::NextResult::Closed && !harness.isAlive())
            break;
        else if (r == pipeharness::NextResult::Closed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the pipe is gone, the client runs on
    }
    int code = harness.wait(10000);
    std::printf("exit %d\n", code);
    if (timedOut)
        return 124;
    return code < 0 ? 1 : code;
}
