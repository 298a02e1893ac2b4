// A whole update on loopback: lobbyd hands out a newer release, the lobby
// finds itself out of date and hands over to the updater, which fetches and
// checks the release's files, puts them in place and starts the lobby again;
// the second lobby finds itself current and a player logs in as usual.

#include "AtriumRun.h"

#include "updater/UpdateManifest.h"

#include <csignal>

namespace e2e {

namespace {

class AtriumUpdate : public AtriumProcess {
protected:
    void SetUp() override {} // lobbyd needs the release folder first
};

// The process number the updater reports for the lobby it started (0: none).
pid_t restartedLobby(const std::string& log)
{
    std::smatch m;
    return std::regex_search(log, m, std::regex("ZRUpdate: started .* \\(process ([0-9]+)\\)"))
        ? static_cast<pid_t>(std::stol(m[1]))
        : 0;
}

}

TEST_F(AtriumUpdate, AnOutdatedLobbyIsRenewedAndStartsAgain)
{
    makeRunFolder();
    const std::string installed = readAll(m_dir.file("update.xml"));
    updater::UpdateManifest local;
    ASSERT_TRUE(updater::parseUpdateManifest(installed, local)) << installed;

    // The release: a newer lobby version with one new file and one changed
    // one; the updater and the location files as installed.
    testsupport::TempFolder release("atrium-release");
    const std::string notice = "新版本的公告\n";
    release.write("notice/notice.txt", notice);
    release.write("notice/version.txt", "9.9.9");
    m_dir.write("notice/version.txt", "1.0.0");
    updater::UpdateManifest newer = updater::manifestOfFolder(release.path().string(), "9.9.9");
    ASSERT_EQ(newer.files.size(), 2u);
    release.write("update.xml", updater::writeUpdateManifest(newer));
    release.write("updater/update.xml", readAll(m_dir.file("updater/update.xml")));
    release.write("LocationCfg/update.xml", readAll(m_dir.file("LocationCfg/update.xml")));
    // With the installed updater and its server file naming this service.
    startServers({}, {"--release", release.path().string()});

    const std::string cityShot = m_dir.file("city-after-update.ppm");
    const int first = runAtrium("wait-view 1;wait-login-page;name demo;password demo-pass1;click login;wait-view 3;"
                                "sleep 1500;shot " + cityShot + ";quit");
    EXPECT_EQ(first, 0) << "the outdated lobby ends once the updater runs\n" << readAll(m_dir.file("atrium.log"));

    // The second lobby, started by the updater, runs the same script to its end.
    const bool reached = waitForLog("atrium script: quit done", 120000);
    const std::string log = readAll(m_dir.file("atrium.log"));
    const pid_t second = restartedLobby(log);
    if (second > 0 && ::kill(second, 0) == 0 && !reached)
        ::kill(second, SIGTERM);
    ASSERT_TRUE(reached) << log;
    EXPECT_GT(second, 0) << log;
    EXPECT_NE(log.find("ZRUpdate: renewed notice/version.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("ZRUpdate: renewed notice/notice.txt"), std::string::npos) << log;

    // The files are the release's, checked, and the version is the new one.
    EXPECT_EQ(readAll(m_dir.file("notice/notice.txt")), notice);
    EXPECT_EQ(readAll(m_dir.file("notice/version.txt")), "9.9.9");
    updater::UpdateManifest now;
    ASSERT_TRUE(updater::parseUpdateManifest(readAll(m_dir.file("update.xml")), now));
    EXPECT_EQ(now.version, "9.9.9");
    for (const updater::UpdateFile& f : newer.files) {
        updater::UpdateFile have;
        ASSERT_TRUE(updater::describeFile(m_dir.path().string(), f.path, have)) << f.path;
        EXPECT_EQ(have.sha256, f.sha256) << f.path;
    }

    // What the player sees: the city map of the second lobby, logged in.
    Picture city;
    ASSERT_TRUE(readPpm(cityShot, city)) << log;
    EXPECT_EQ(city.width, 1020u);
    EXPECT_GT(city.count(0, 0, city.width, city.height, [](uint32_t c) { return !isDark(c); }), city.width * city.height / 4)
        << "the map is drawn";
}

TEST_F(AtriumUpdate, NewerLocationFilesAreRenewedWhileTheLobbyWaits)
{
    makeRunFolder();
    // The release: lobby and updater as installed, the location files with
    // one more file under a new version.
    testsupport::TempFolder release("atrium-release");
    std::filesystem::copy(m_dir.file("LocationCfg"), release.file("LocationCfg"));
    release.write("LocationCfg/notice.txt", "房间配置已更新");
    release.write("LocationCfg/update.xml",
                  updater::writeUpdateManifest(updater::manifestOfFolder(release.file("LocationCfg"), "loc-2")));
    release.write("update.xml", readAll(m_dir.file("update.xml")));
    release.write("updater/update.xml", readAll(m_dir.file("updater/update.xml")));
    startServers({}, {"--release", release.path().string()});

    const int code = runAtrium("wait-view 1;wait-login-page;name demo;password demo-pass1;click login;wait-view 3;quit");
    const std::string log = readAll(m_dir.file("atrium.log"));
    ASSERT_EQ(code, 0) << log;
    EXPECT_NE(log.find("ZRUpdate: renewed notice.txt"), std::string::npos) << log;
    EXPECT_EQ(log.find("ZRUpdate: started"), std::string::npos) << "the same lobby goes on\n" << log;
    EXPECT_NE(log.find("atrium script: quit done"), std::string::npos) << log;
    EXPECT_EQ(readAll(m_dir.file("LocationCfg/notice.txt")), "房间配置已更新");
    updater::UpdateManifest now;
    ASSERT_TRUE(updater::parseUpdateManifest(readAll(m_dir.file("LocationCfg/update.xml")), now));
    EXPECT_EQ(now.version, "loc-2");
}

}
