// scripts/start as an operator runs it: every server up, one game server
// killed outright comes back on its port while the others keep running, the
// demo password stays off every command line, and SIGTERM stops them all;
// on ports of the operator's choosing, the lobby it opens uses them.
#include "HttpExchange.h"
#include "ServerProcess.h"
#include "TempFolder.h"

#include "platform/os/Net.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "XPlayer.h" // last: the X headers' macros

namespace {

namespace net = platform::net;
using Clock = std::chrono::steady_clock;

// Ports the kernel hands out as free, all taken at once so none repeats.
std::vector<uint16_t> freePorts(size_t n)
{
    std::vector<int> fds;
    std::vector<uint16_t> ports;
    for (size_t i = 0; i < n; ++i) {
        int fd = net::listenTcp(net::loopbackAddress(), 0);
        fds.push_back(fd);
        ports.push_back(fd >= 0 ? net::localPort(fd) : 0);
    }
    for (int fd : fds)
        net::closeSocket(fd);
    return ports;
}

bool accepts(uint16_t port)
{
    int fd = net::createTcpSocket();
    bool ok = net::connectIPv4(fd, net::loopbackAddress(), port).status == net::IoStatus::Done;
    net::closeSocket(fd);
    return ok;
}

bool exists(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

std::string readAll(const std::string& path)
{
    return testsupport::TempFolder::read(path);
}

template <class Condition>
bool within(int ms, Condition condition)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The pids the script names for a server, in order of start.
std::vector<pid_t> runningPids(const std::string& log, const std::string& name)
{
    std::vector<pid_t> pids;
    std::regex line("start: " + name + " running \\(pid ([0-9]+)\\)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        pids.push_back(static_cast<pid_t>(std::stol((*it)[1].str())));
    return pids;
}

TEST(StartScriptTest, AKilledGameServerComesBackWhileTheOthersStay)
{
    testsupport::TempFolder dir;
    const std::vector<uint16_t> ports = freePorts(9);
    for (uint16_t p : ports)
        ASSERT_NE(p, 0);
    const uint16_t lobbyPort = ports[0], webPort = ports[1], chatPort = ports[2], lordPort = ports[3];
    std::string gamePorts;
    for (size_t i = 3; i < 9; ++i)
        gamePorts += (i > 3 ? " " : "") + std::to_string(ports[i]);
    const std::string password = "start-demo-7Qx";
    const std::string runDir = dir.file("run");

    e2e::ServerProcess script;
    ASSERT_TRUE(script.start("/usr/bin/env",
                             {"ATRIUM_RUN_DIR=" + runDir, "XDG_CONFIG_HOME=" + dir.file("config"), "ATRIUM_NO_LOBBY=1",
                              "ATRIUM_DEMO_PASSWORD=" + password, "ATRIUM_LOBBY_PORT=" + std::to_string(lobbyPort),
                              "ATRIUM_WEB_PORT=" + std::to_string(webPort),
                              "ATRIUM_CHAT_PORT=" + std::to_string(chatPort), "ATRIUM_GAME_PORTS=" + gamePorts,
                              "bash", SOURCE_DIR "/scripts/start", BUILD_DIR},
                             dir.file("start.log")));

    // Every server listens; the demo account works with the password given by the environment.
    for (uint16_t p : ports)
        EXPECT_TRUE(within(60000, [p] { return accepts(p); })) << "port " << p << "\n" << script.log();
    std::string token;
    ASSERT_TRUE(within(20000, [&] {
        token = testsupport::httpPostForm(webPort, "/login/token", "username=demo&password=" + password);
        return token.rfind("HTTP/1.1 200", 0) == 0;
    })) << token;

    // The lobby's update check finds the updater, its server file naming this
    // web service, and the run folder's own release there: nothing is new.
    EXPECT_EQ(::access((runDir + "/updater/ZRUpdate").c_str(), X_OK), 0);
    EXPECT_NE(readAll(runDir + "/updater/srvconfig.xml").find("<port>" + std::to_string(webPort) + "</port>"),
              std::string::npos);
    for (const char* file : {"update.xml", "updater/update.xml", "LocationCfg/update.xml"}) {
        SCOPED_TRACE(file);
        const std::string answer
            = testsupport::httpExchange(webPort, std::string("GET /update/") + file + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                                            "Connection: close\r\n\r\n");
        const size_t body = answer.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << answer;
        EXPECT_EQ(answer.substr(body + 4), readAll(runDir + "/" + file));
    }
    EXPECT_EQ(testsupport::httpExchange(webPort, "GET /update/lobbyd.db HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                 "Connection: close\r\n\r\n")
                  .rfind("HTTP/1.1 404", 0),
              0u)
        << "the accounts are no part of the release";

    const std::string log = script.log();
    const std::vector<pid_t> lobbyd = runningPids(log, "lobbyd");
    const std::vector<pid_t> lord = runningPids(log, "gamed \\(lord\\)");
    const std::vector<pid_t> pig = runningPids(log, "gamed \\(pig\\)");
    ASSERT_EQ(lobbyd.size(), 1u) << log;
    ASSERT_EQ(lord.size(), 1u) << log;
    ASSERT_EQ(pig.size(), 1u) << log;

    // No local user reads the password off a command line, nor the accounts off the disk.
    std::string commandLine = readAll("/proc/" + std::to_string(lobbyd[0]) + "/cmdline");
    EXPECT_NE(commandLine.find("lobbyd"), std::string::npos);
    EXPECT_EQ(commandLine.find(password), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat((runDir + "/lobbyd.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The landlord server dies mid-run: it comes back on its port, with a line in its log.
    ASSERT_EQ(::kill(lord[0], SIGKILL), 0);
    ASSERT_TRUE(within(30000, [&] { return runningPids(script.log(), "gamed \\(lord\\)").size() == 2; }))
        << script.log();
    EXPECT_TRUE(within(30000, [&] { return accepts(lordPort); }));
    EXPECT_NE(readAll(runDir + "/gamed-lord.log").find("start: gamed (lord) ended"), std::string::npos);
    const pid_t newLord = runningPids(script.log(), "gamed \\(lord\\)")[1];
    EXPECT_NE(newLord, lord[0]);

    // The others never stopped.
    EXPECT_TRUE(exists(lobbyd[0]));
    EXPECT_TRUE(exists(pig[0]));
    EXPECT_EQ(runningPids(script.log(), "lobbyd").size(), 1u);
    EXPECT_EQ(runningPids(script.log(), "gamed \\(pig\\)").size(), 1u);
    EXPECT_TRUE(accepts(webPort));
    EXPECT_TRUE(accepts(lobbyPort));

    // SIGTERM stops the script and every server it started.
    EXPECT_EQ(script.stop(), 0);
    EXPECT_TRUE(within(20000, [&] { return !exists(lobbyd[0]) && !exists(newLord) && !exists(pig[0]); }));
    EXPECT_FALSE(accepts(lobbyPort));
    EXPECT_FALSE(accepts(lordPort));
}

// The process that shows window w (as it names itself to the window manager), 0 when unknown.
pid_t pidOf(Display* display, ::Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success && data && count == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// Ports other than the usual ones: the lobby the script opens shows the
// login page of the web service there and, logging in by hand, connects to
// the lobby server there.
TEST(StartScriptTest, TheLobbyItOpensUsesThePortsGiven)
{
    testsupport::TempFolder dir;
    const std::vector<uint16_t> ports = freePorts(9);
    for (uint16_t p : ports)
        ASSERT_NE(p, 0);
    std::string gamePorts;
    for (size_t i = 3; i < 9; ++i)
        gamePorts += (i > 3 ? " " : "") + std::to_string(ports[i]);
    const std::string password = "startdemo8"; // typed key by key: letters and digits
    const std::string runDir = dir.file("run");
    e2e::XPlayer x;
    ASSERT_TRUE(x.ok());

    e2e::ServerProcess script;
    ASSERT_TRUE(script.start("/usr/bin/env",
                             {"ATRIUM_RUN_DIR=" + runDir, "XDG_CONFIG_HOME=" + dir.file("config"),
                              "ATRIUM_DEMO_PASSWORD=" + password, "ATRIUM_LOBBY_PORT=" + std::to_string(ports[0]),
                              "ATRIUM_WEB_PORT=" + std::to_string(ports[1]),
                              "ATRIUM_CHAT_PORT=" + std::to_string(ports[2]), "ATRIUM_GAME_PORTS=" + gamePorts,
                              "bash", SOURCE_DIR "/scripts/start", BUILD_DIR},
                             dir.file("start.log")));

    e2e::XPlayer::Area login;
    ASSERT_TRUE(x.waitWindow("Orvane社区登录", login, 180000)) << x.titles() << script.log();
    const pid_t lobby = pidOf(x.display(), login.window);
    // The lobby is no server: the script leaves it running when it stops.
    struct EndLobby {
        pid_t pid;
        ~EndLobby()
        {
            if (pid > 0)
                ::kill(pid, SIGTERM);
        }
    } endLobby{lobby};
    x.focus(login); // as the player's first click gives it
    // The login page comes from the web service on its port: the window drawn.
    EXPECT_TRUE(e2e::XPlayer::waitFor([&] {
        const atriume2e::Picture p = x.picture(login);
        return p.count(0, 0, p.width, p.height, [](uint32_t c) { return c != 0; }) > 10000;
    })) << "the login page drawn";
    // Name and password typed, 登录 pressed (again while the fields were not
    // there yet): the lobby connects to lobbyd on its port.
    auto typeInto = [&](int fieldX, const std::string& text) {
        x.click(login.x + fieldX, login.y + 357);
        x.key(XK_End);
        for (int i = 0; i < 24; ++i)
            x.key(XK_BackSpace);
        x.type(text);
    };
    // Six connections are the game servers' links; one more is the lobby's.
    auto loginSeen = [&] {
        const std::string log = readAll(runDir + "/lobbyd.log");
        auto count = [&](const std::regex& line) {
            return std::distance(std::sregex_iterator(log.begin(), log.end(), line), std::sregex_iterator());
        };
        return count(std::regex("connection [0-9]+ is the link of game server")) == 6
            && count(std::regex("connection [0-9]+ accepted")) > 6;
    };
    EXPECT_TRUE(e2e::XPlayer::waitFor(
        [&] {
            typeInto(120, "demo");
            typeInto(450, password);
            x.click(login.x + 552, login.y + 389); // "登录"
            return e2e::XPlayer::waitFor(loginSeen, 30000);
        },
        180000))
        << x.titles() << readAll(runDir + "/lobbyd.log");

    EXPECT_GT(lobby, 0);
    if (lobby > 0)
        ::kill(lobby, SIGTERM);
    EXPECT_TRUE(within(30000, [&] { return lobby <= 0 || !exists(lobby); }));
    EXPECT_EQ(script.stop(), 0);
}

}
