// The form client against a loopback server, and the lobby's start-up: one
// lobby at a time, the launch parameter file, and the update check.

#include "atrium/core/CuHallContext.h"
#include "atrium/core/CzHttpCli.h"
#include "atrium/core/LobbyStartup.h"
#include "foundation/core/CzLog.h"
#include "platform/os/Net.h"
#include "platform/os/Process.h"

#include "PathHttpServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>

using lobbytest::httpOk;
using lobbytest::PathHttpServer;
using NzFoundation::CzString;

namespace {

// Reads from the stream's read position up to the first zero byte, not by length. It therefore
// suits text bodies only and needs a zero byte after them. The read position does not move.
std::string bodyOf(NzFoundation::CzByteStream& s)
{
    return std::string(reinterpret_cast<const char*>(s.data() + s.readPos()));
}

// The same document serves as the service's answer and as the local version file, so a row differs
// only in the version text.
std::string version(const std::string& v)
{
    return "<?xml version=\"1.0\"?><update><version>" + v + "</version></update>";
}

}

TEST(FormClient, FormBodiesAreEncodedInNameOrder)
{
    CzParamMap params;
    EXPECT_EQ(params.toFormBody(), "");
    params.set(CzString(u"username"), CzString(u"a b"));
    // set returns the value it replaced, or an empty string for a new name. The second set of the
    // same name below gives back "x".
    EXPECT_EQ(params.set(CzString(u"title"), CzString(u"x")), CzString());
    // The names come out sorted although username was set first. A space becomes %20 and not a
    // plus sign, and every pair, the last one too, ends with an ampersand.
    EXPECT_EQ(params.toFormBody(), "title=x&username=a%20b&");
    EXPECT_EQ(params.set(CzString(u"title"), CzString(u"y")), CzString(u"x"));
    EXPECT_EQ(params.get(CzString(u"none"), CzString(u"d")), CzString(u"d"));
    // Even the marks - _ . and ~ are escaped, and a character outside ASCII becomes its UTF-8
    // bytes, three for this one.
    EXPECT_EQ(urlEncode(CzString(u"a-b_c.d~e中")), "a%2Db%5Fc%2Ed%7Ee%E4%B8%AD");
}

TEST(FormClient, PostsWithCrLfAndReadsTheWholeResponse)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    // The first response is 43 bytes, 38 of them header, so a cut at 40 sends "he" with the header
    // and "llo" 150 ms later. The second is only 30 bytes long and goes out whole.
    PathHttpServer server({{"/split", httpOk("hello")}, {"/open", httpOk("until close", false)}},
                          /*splitAt=*/40);
    CzParamMap params;
    params.set(CzString(u"name"), CzString(u"王"));
    CzHttpCli http;

    auto start = std::chrono::steady_clock::now();
    NzFoundation::CzByteStream split = http.post("/split", "127.0.0.1", server.port(), &params, 5000);
    EXPECT_EQ(http.status(), 200);
    EXPECT_EQ(bodyOf(split), "hello") << "the header and the body arrived in two pieces";
    // The server's own pauses add up to about 170 ms, so only a client that waited for its 5000 ms
    // limit would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "done at the last body byte";

    NzFoundation::CzByteStream open = http.post("/open", "127.0.0.1", server.port(), nullptr, 5000);
    EXPECT_EQ(http.status(), 200);
    EXPECT_EQ(bodyOf(open), "until close") << "no length: read until the server closes";

    http.post("/missing", "127.0.0.1", server.port(), nullptr, 5000);
    EXPECT_EQ(http.status(), 404);

    // Requests are kept in order of arrival, so the first one is the post to /split.
    const std::string request = server.requests().at(0);
    // The 15 bytes are "name=" with 5, the escaped character with 9 and the closing ampersand. The
    // whole text is compared, so the order of the header lines is fixed as well.
    EXPECT_EQ(request, "POST /split HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 15\r\n"
                           "Connection: close\r\n\r\nname=%E7%8E%8B&");
}

TEST(FormClient, SilentAndMissingServersGiveStatusZero)
{
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    // A listener that never accepts: the connection is made, nothing is answered.
    int silent = platform::net::listenTcp(platform::net::loopbackAddress(), 0);
    CzHttpCli http;
    auto start = std::chrono::steady_clock::now();
    NzFoundation::CzByteStream none = http.post("/x", "127.0.0.1", platform::net::localPort(silent), nullptr, 300);
    EXPECT_EQ(http.status(), 0);
    // The lower bound shows that the client really waited for an answer and that status 0 did not
    // come from a failed connection.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(bodyOf(none), "");
    platform::net::closeSocket(silent);

    CzParamMap huge;
    // The letter needs no escaping, so the body alone is 2 + 30000 + 1 = 30003 bytes.
    huge.set(CzString(u"x"), CzString(std::u16string(30000, u'a')));
    EXPECT_EQ(http.post("/x", "127.0.0.1", 1, &huge, 300).size(), 0u) << "an oversized request is not sent";
}

// Points the user's configuration folder at a temporary one, so that a start never touches the
// real parameter file, and sets up a small install in a second folder.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, because the setenv below may invalidate the pointer. The flag beside it
        // tells an unset variable from an empty one, so TearDown can restore either.
        savedConfigHome = old ? old : "";
        hadConfigHome = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        // An install with its updater, whose server file names no service.
        program.write("updater/ZRUpdate", "");
        // With no service named there is nothing to compare versions with, so tests that do not
        // care about updates get a plain start.
        program.write("updater/srvconfig.xml", "<srvconfig/>");
    }
    void TearDown() override
    {
        if (hadConfigHome)
            ::setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }

    testsupport::TempFolder home;
    testsupport::TempFolder program;
    std::string savedConfigHome;
    bool hadConfigHome = false;
};

TEST_F(StartupTest, OneLobbyAtATime)
{
    CuHallContext first{NzFoundation::AtriumConfig()};
    CuLobbyStart a = runLobbyStart(first, "", program.path().string());
    EXPECT_EQ(a.action, CuLobbyStart::Start);
    CuHallContext second{NzFoundation::AtriumConfig()};
    // Both contexts live in one process, so the refusal does not depend on the first lobby being
    // another process.
    CuLobbyStart b = runLobbyStart(second, "", program.path().string());
    EXPECT_EQ(b.action, CuLobbyStart::Exit);
    EXPECT_EQ(b.message, CzString(u"一个“Orvane社区”客户端正在运行。（不能同时运行一个以上的程序）"));
    EXPECT_EQ(b.title, CzString(u"Orvane社区"));
    EXPECT_EQ(b.style, 0x30u) << "a warning";
    // Until this call the first start keeps its claim. The context that was refused can then be
    // used again for a new try.
    releaseLobbyStart(a);
    CuLobbyStart c = runLobbyStart(second, "", program.path().string());
    EXPECT_EQ(c.action, CuLobbyStart::Start) << "free again once the first lobby ended";
    releaseLobbyStart(c);
}

TEST_F(StartupTest, TheLaunchParameterServesOneStartFromTheFile)
{
    const std::string ini = home.file("atrium/ZRPATH.INI");
    const std::string folder = program.path().string();
    CuHallContext hall{NzFoundation::AtriumConfig()};
    // The folder is passed with a trailing slash, but the file checked below holds it without one.
    CuLobbyStart s = runLobbyStart(hall, "/d 2", folder + "/");
    releaseLobbyStart(s);
    EXPECT_EQ(hall.domainParam(), CzString(u"2"));
    // The file ends in a zero byte, which has to be appended as a separate string because a plain
    // literal would stop before it. Lines are parted by CR LF, with none after the last.
    EXPECT_EQ(testsupport::TempFolder::read(ini),
              std::string("[PATH]\r\n" + folder + "\r\n[PARAM]\r\nDOMAIN=/d 2") + std::string(1, '\0'));
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "in the user's own folder, for the user only";

    CuHallContext later{NzFoundation::AtriumConfig()};
    // With no argument given, this start takes "/d 2" from the file and writes the file back
    // without its [PARAM] part, which is why the third start falls back to the default "1".
    s = runLobbyStart(later, "", folder);
    releaseLobbyStart(s);
    EXPECT_EQ(later.domainParam(), CzString(u"2")) << "taken from the file once";
    EXPECT_EQ(testsupport::TempFolder::read(ini), std::string("[PATH]\r\n" + folder) + std::string(1, '\0'));

    CuHallContext third{NzFoundation::AtriumConfig()};
    s = runLobbyStart(third, "", folder);
    releaseLobbyStart(s);
    EXPECT_EQ(third.domainParam(), CzString(u"1")) << "and not again";
}

TEST_F(StartupTest, AnOutdatedLobbyHandsOverToTheUpdater)
{
    using A = CuLobbyStart::Action;
    // Versions of the lobby, the updater and the location files. A row changes one side of a pair
    // to make it differ.
    const std::map<std::string, std::string> current = {{"/up/update.xml", httpOk(version("1.0.4"))},
                                                        {"/up/updater/update.xml", httpOk(version("7"))},
                                                        {"/up/LocationCfg/update.xml", httpOk(version("3"))}};
    // An older lobby or updater leads to Update, while older location files alone still start the
    // lobby and only ask for renewal. A service that gives no usable lobby version does not hold
    // up the start, even with 1.0.3 installed. A missing server file, or a missing updater when
    // one is needed, ends in Exit.
    struct Row {
        const char* name;
        // Responses by path. A path left out is answered with the server's 404 page.
        std::map<std::string, std::string> service;
        const char* localLobby;
        const char* localUpdater; // nullptr: no local version file
        bool updaterPresent;
        bool serverFilePresent;
        A action;
        bool renewLocations;
        const char16_t* message;
    } rows[] = {
        {"equal versions", current, "1.0.4", "7", true, true, A::Start, false, u""},
        {"an older lobby", current, "1.0.3", "7", true, true, A::Update, false, u""},
        {"an older updater", current, "1.0.4", "6", true, true, A::Update, false, u""},
        {"no local updater version", current, "1.0.4", nullptr, true, true, A::Update, false, u""},
        {"a service updater file without a version",
         {{"/up/update.xml", httpOk(version("1.0.4"))}, {"/up/updater/update.xml", httpOk("<update/>")}},
         "1.0.4", "7", true, true, A::Update, false, u""},
        {"older location files",
         {{"/up/update.xml", httpOk(version("1.0.4"))},
          {"/up/updater/update.xml", httpOk(version("7"))},
          {"/up/LocationCfg/update.xml", httpOk(version("4"))}},
         "1.0.4", "7", true, true, A::Start, true, u""},
        {"a service answering 404 everywhere", {}, "1.0.3", "7", true, true, A::Start, false, u""},
        {"a service page that says 404", {{"/up/update.xml", httpOk("<html>404 Not Found</html>")}}, "1.0.3", "7",
         true, true, A::Start, false, u""},
        {"the server file missing", current, "1.0.4", "7", true, false, A::Exit, false,
         u"升级客户端失败，可能是由于文件损坏。请下载并安装最新客户端"},
        {"the updater program missing", current, "1.0.3", "7", false, true, A::Exit, false,
         u"升级客户端失败，可能是由于文件损坏。请下载并安装最新客户端"},
    };
    const std::string folder = program.path().string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own server on its own port, so the server file must be written again
        // every time.
        PathHttpServer service(row.service);
        // The rows share one folder. Without the removals here and below, a file from an earlier
        // row would hide the missing file that a later row is about.
        std::filesystem::remove(program.file("updater/srvconfig.xml"));
        if (row.serverFilePresent)
            program.write("updater/srvconfig.xml", "<srvconfig><updateSrv><ip>127.0.0.1</ip><path>/up</path><port>" +
                                                       std::to_string(service.port()) + "</port></updateSrv></srvconfig>");
        std::filesystem::remove(program.file("updater/update.xml"));
        if (row.localUpdater)
            program.write("updater/update.xml", version(row.localUpdater));
        std::filesystem::remove(program.file("updater/ZRUpdate"));
        if (row.updaterPresent)
            program.write("updater/ZRUpdate", "");
        program.write("update.xml", version(row.localLobby));
        // Stays at 3 in every row, so only the row whose service offers 4 asks for new location
        // files.
        program.write("LocationCfg/update.xml", version("3"));
        CuHallContext hall{NzFoundation::AtriumConfig()};
        CuLobbyStart s = runLobbyStart(hall, "", folder);
        // Released whatever the action was, and before the checks, so that the next row is not
        // refused as a second lobby.
        releaseLobbyStart(s);
        EXPECT_EQ(s.action, row.action);
        EXPECT_EQ(s.renewLocations, row.renewLocations);
        EXPECT_EQ(s.message, CzString(row.message));
        if (row.action == A::Exit) {
            EXPECT_EQ(s.title, CzString(u"提示"));
            EXPECT_EQ(s.style, 0x10u) << "an error";
        }
        // Holds for the exits of this table, all of which come from a damaged install.
        EXPECT_EQ(s.openDownloadPage, row.action == A::Exit) << "a damaged install sends the player to the download page";
    }
    // A server file that names no service leaves nothing to compare with.
    program.write("updater/srvconfig.xml", "<srvconfig/>");
    // The last row left the updater missing and the local lobby at 1.0.3. With the updater back,
    // the start below can be put down to the server file alone: an old version does not matter
    // when no service is named.
    program.write("updater/ZRUpdate", "");
    CuHallContext hall{NzFoundation::AtriumConfig()};
    CuLobbyStart s = runLobbyStart(hall, "", folder);
    releaseLobbyStart(s);
    EXPECT_EQ(s.action, A::Start);
}
