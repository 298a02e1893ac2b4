// The release file list, the updater's switches, and the updater renewing a
// folder from a loopback update service: every fetched file is checked before
// anything is replaced.

#include "atrium/core/CuUpdateCheck.h"
#include "atrium/core/CuUpdater.h"
#include "foundation/core/CzLog.h"
#include "updater/CuUpdaterRun.h"
#include "updater/UpdateManifest.h"

#include "PathHttpServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using lobbytest::httpOk;
using lobbytest::PathHttpServer;
using namespace updater;

namespace {

// SHA-256 of "abc" and of "" (FIPS 180-2 examples and the well-known empty digest).
const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const std::string kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The values go in as they are, without XML escaping, and the size is text, so that callers can
// build broken entries such as "-3" or "3k".
std::string entry(const std::string& path, const std::string& size, const std::string& hash)
{
    return "<file><path>" + path + "</path><size>" + size + "</size><sha256>" + hash + "</sha256></file>";
}

// Nothing is escaped here either: a caller that wants an ampersand in the version has to pass the
// entity.
std::string list(const std::string& version, const std::string& files)
{
    return "<?xml version=\"1.0\"?><update><version>" + version + "</version><files>" + files + "</files></update>";
}

}

TEST(UpdateManifest, Sha256MatchesTheStandardExamples)
{
    EXPECT_EQ(sha256Hex("abc"), kAbc);
    EXPECT_EQ(sha256Hex(""), kEmpty);
}

TEST(UpdateManifest, ParsesListsAndRefusesUnsafeOrIncompleteEntries)
{
    // The file count is compared only for rows that parse. Some refusals are less plain than
    // others: the huge size has twenty digits and does not fit in 64 bits, "x/../../a" goes down
    // one folder and up two, and the short hash has 63 digits instead of 64. A path listed twice
    // is refused even though its two entries differ in size and hash.
    struct Row {
        const char* name;
        std::string text;
        bool ok;
        size_t files;
    } rows[] = {
        {"version only (the older form)", "<update><version>1.0.4</version></update>", true, 0},
        {"two files", list("2", entry("a.xml", "3", kAbc) + entry("LocationCfg/b.xml", "0", kEmpty)), true, 2},
        {"no version", "<update><files>" + entry("a", "3", kAbc) + "</files></update>", false, 0},
        {"not XML", "<html>404 Not Found", false, 0},
        {"empty", "", false, 0},
        {"parent folder", list("2", entry("../a", "3", kAbc)), false, 0},
        {"parent inside", list("2", entry("x/../../a", "3", kAbc)), false, 0},
        {"absolute", list("2", entry("/etc/passwd", "3", kAbc)), false, 0},
        {"backslash", list("2", entry("..\\a", "3", kAbc)), false, 0},
        {"empty path", list("2", entry("", "3", kAbc)), false, 0},
        {"negative size", list("2", entry("a", "-3", kAbc)), false, 0},
        {"size with letters", list("2", entry("a", "3k", kAbc)), false, 0},
        {"huge size", list("2", entry("a", "99999999999999999999", kAbc)), false, 0},
        {"short hash", list("2", entry("a", "3", kAbc.substr(1))), false, 0},
        {"upper-case hash", list("2", entry("a", "3", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD")),
         false, 0},
        {"no hash", list("2", "<file><path>a</path><size>3</size></file>"), false, 0},
        {"one file twice", list("2", entry("a", "3", kAbc) + entry("a", "0", kEmpty)), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateManifest m;
        EXPECT_EQ(parseUpdateManifest(row.text, m), row.ok);
        if (row.ok) {
            EXPECT_EQ(m.files.size(), row.files);
        }
    }

    UpdateManifest m;
    // The version is given as an entity and must come out decoded, as "2 & 3".
    ASSERT_TRUE(parseUpdateManifest(list("2 &amp; 3", entry("a.xml", "3", kAbc) + entry("LocationCfg/b.xml", "0", kEmpty)), m));
    EXPECT_EQ(m.version, "2 & 3");
    EXPECT_EQ(m.files[1].path, "LocationCfg/b.xml");
    EXPECT_EQ(m.files[0].size, 3u);
    EXPECT_EQ(m.files[0].sha256, kAbc);
    UpdateManifest again;
    // The version now holds a bare ampersand, so this reads back only if the writer escapes it
    // again.
    ASSERT_TRUE(parseUpdateManifest(writeUpdateManifest(m), again)) << "what is written reads back";
    EXPECT_EQ(again.version, m.version);
    ASSERT_EQ(again.files.size(), 2u);
    EXPECT_EQ(again.files[1].path, m.files[1].path);
    EXPECT_EQ(again.files[1].sha256, kEmpty);
}

TEST(UpdateManifest, NamesWithSpacesReadBackAsWritten)
{
    // Spaces at either end of a name, and runs of them, are part of the name.
    for (const char* path : {" a.xml", "a.xml ", "Big  Room/a b.xml", " / "}) {
        UpdateManifest m;
        m.version = " 2  beta ";
        // Size and hash are valid for each name, so only the handling of spaces can make a row
        // fail. The name " / " is a folder called by one space holding a file called by one space.
        m.files.push_back({path, 3, kAbc});
        UpdateManifest again;
        ASSERT_TRUE(parseUpdateManifest(writeUpdateManifest(m), again)) << path;
        ASSERT_EQ(again.files.size(), 1u) << path;
        EXPECT_EQ(again.files[0].path, path);
        EXPECT_EQ(again.version, m.version) << path;
    }
}

TEST(UpdateManifest, PathsStayBelowTheirFolder)
{
    // The rows show that whole path parts are judged, not the mere presence of dots: "a..b" and
    // "..." are ordinary names, while a part that is exactly "." or ".." is refused wherever it
    // stands. Empty parts are refused too, which covers a leading, a doubled and a trailing slash.
    // Backslashes, a drive prefix and a line break are refused as well.
    struct Row {
        const char* path;
        bool confined;
    } rows[] = {
        {"a.xml", true},          {"LocationCfg/locations.xml", true}, {"a..b", true},     {"...", true},
        {"", false},              {"..", false},                       {"../a", false},    {"a/..", false},
        {"a/../../b", false},     {"/a", false},                       {"a//b", false},    {"a/", false},
        {"./a", false},           {"a/./b", false},                    {"a\\b", false},    {"C:a", false},
        {"a\nb", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isConfinedPath(row.path), row.confined) << row.path;
    // The length is passed because a string built from the literal alone would end at the zero
    // byte and test just "a", which is an accepted path.
    EXPECT_FALSE(isConfinedPath(std::string("a\0b", 3)));
}

TEST(UpdaterSwitches, ReadsWhatTheLobbyPasses)
{
    // Switches and values alternate as separate arguments, and an empty value keeps its place as
    // an empty string. Here that is the sub-folder after /u.
    const CuUpdaterRequest restart = CuUpdaterRequest::restartRequest("/games/", "/opt/atrium/atrium");
    EXPECT_EQ(CuUpdater::switches(restart), (std::vector<std::string>{"/r", "/games/", "/u", "", "/t", "1", "/p",
                                                                     "/opt/atrium/atrium", "/s", "1", "/v", "1"}));
    // The sub-folder appears twice: joined to the root as the local folder, "/games/" and
    // "LocationCfg" giving "/games/LocationCfg", and alone after /u.
    const CuUpdaterRequest locations = CuUpdaterRequest::folderRequest("/games/", "LocationCfg");
    EXPECT_EQ(CuUpdater::switches(locations), (std::vector<std::string>{"/r", "/games/LocationCfg", "/u", "LocationCfg",
                                                                       "/t", "0", "/p", "", "/s", "0", "/v", "1"}));
    EXPECT_TRUE(locations.wait);
    EXPECT_FALSE(restart.wait);

    // The first two rows feed the lobby's own output back into the parser, so both sides have to
    // agree on the format. In the row with dropped values, /u is followed directly by /t, which
    // must be read as the next switch and not as the sub-folder, although a value such as "/g"
    // also begins with a slash.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        const char* folder;
        const char* sub;
        const char* program;
    } rows[] = {
        {"restart request", CuUpdater::switches(restart), true, "/games/", "", "/opt/atrium/atrium"},
        {"location request", CuUpdater::switches(locations), true, "/games/LocationCfg", "LocationCfg", ""},
        {"empty values dropped by a shell", {"/r", "/g", "/u", "/t", "1", "/p", "/s", "1"}, true, "/g", "", ""},
        {"no folder", {"/u", "LocationCfg"}, false, "", "LocationCfg", ""},
        {"a sub-folder leaving the service's path", {"/r", "/g", "/u", "../etc"}, false, "/g", "../etc", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UpdaterSwitches s;
        EXPECT_EQ(parseUpdaterSwitches(row.args, s), row.ok);
        // The fields are compared for refused rows too: "../etc" is stored even though the parse
        // fails. A caller therefore has to look at the result before using the fields.
        EXPECT_EQ(s.folder, row.folder);
        EXPECT_EQ(s.subFolder, row.sub);
        EXPECT_EQ(s.program, row.program);
    }
}

class RenewFolderTest : public ::testing::Test {
protected:
    void SetUp() override { NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing); }

    // Points the installation at a loopback service. The port is known only once the server
    // exists, so this is called after constructing it, and again for each row because each row has
    // its own server.
    void configure(uint16_t port)
    {
        install.write("updater/srvconfig.xml", "<srvconfig><updateSrv><ip>127.0.0.1</ip><path>/update</path><port>"
                                                   + std::to_string(port) + "</port></updateSrv></srvconfig>");
    }

    // Stands for the installation folder. The framework builds a new fixture for each test, so the
    // tests share no files, but the rows within one test do.
    testsupport::TempFolder install{"updater-test"};
};

TEST_F(RenewFolderTest, ReplacesOnlyWhenEveryFetchedFilePassesItsCheck)
{
    const std::string fresh = "<rooms>new</rooms>";
    const std::string kept = "<rooms>same</rooms>";
    // Sizes and hashes are computed from the contents, so the list is right by construction and a
    // failing row fails because of what the service sends. No row serves kept.xml, so the first
    // row can succeed only if the local copy is recognised as already matching.
    const std::string newList = list("4", entry("rooms.xml", std::to_string(fresh.size()), sha256Hex(fresh))
                                              + entry("kept.xml", std::to_string(kept.size()), sha256Hex(kept))
                                              + entry("sub/extra.txt", "3", kAbc));
    // Each service maps a request path to its full response. "abd" has the listed size of 3, so
    // only the hash gives it away, while the shortened rooms file has 17 bytes where the list says
    // 18. In the last row the outside file is really offered at the place "../escaped.xml" leads
    // to, so the refusal cannot come from a failed download.
    struct Row {
        const char* name;
        std::map<std::string, std::string> service;
        bool ok;
    } rows[] = {
        {"a sound release",
         {{"/update/LocationCfg/update.xml", httpOk(newList)},
          {"/update/LocationCfg/rooms.xml", httpOk(fresh)},
          {"/update/LocationCfg/sub/extra.txt", httpOk("abc")}},
         true},
        {"a file whose bytes differ from the list",
         {{"/update/LocationCfg/update.xml", httpOk(newList)},
          {"/update/LocationCfg/rooms.xml", httpOk(fresh)},
          {"/update/LocationCfg/sub/extra.txt", httpOk("abd")}},
         false},
        {"a file cut short",
         {{"/update/LocationCfg/update.xml", httpOk(newList)},
          {"/update/LocationCfg/rooms.xml", httpOk(fresh.substr(1))},
          {"/update/LocationCfg/sub/extra.txt", httpOk("abc")}},
         false},
        {"a file missing on the service",
         {{"/update/LocationCfg/update.xml", httpOk(newList)}, {"/update/LocationCfg/rooms.xml", httpOk(fresh)}},
         false},
        {"a list naming a file outside the folder",
         {{"/update/LocationCfg/update.xml", httpOk(list("4", entry("../escaped.xml", "3", kAbc)))},
          {"/update/escaped.xml", httpOk("abc")}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = install.file("LocationCfg");
        // The rows share one installation. Without this the extra.txt fetched by the first row
        // would still be there when the failing rows check that it does not exist.
        std::filesystem::remove_all(folder);
        std::filesystem::remove(install.file("escaped.xml"));
        // The installed list says version 3 and the service offers version 4, so there is
        // something to renew.
        install.write("LocationCfg/update.xml", list("3", ""));
        install.write("LocationCfg/rooms.xml", "<rooms>old</rooms>");
        install.write("LocationCfg/kept.xml", kept);
        PathHttpServer service(row.service);
        configure(service.port());

        // Made after configure(), so that the service's address is on disk whenever the check
        // reads it.
        CuUpdateCheck check(install.path().string());
        UpdaterSwitches sw{folder, "LocationCfg", ""};
        const UpdateOutcome outcome = renewFolder(check, sw);
        EXPECT_EQ(outcome.ok, row.ok) << outcome.failure;
        for (const std::string& r : service.requests())
            EXPECT_EQ(r.find("kept.xml"), std::string::npos) << "a file already right is not fetched: " << r;
        // Looks through the sub-folders as well, since extra.txt belongs in one, and applies to
        // both outcomes: a failed update has to clear away its partial downloads too.
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
            if (e.path().string().find(".zrupdate-new") != std::string::npos)
                left.push_back(e.path().string());
        EXPECT_TRUE(left.empty()) << "nothing is left aside";
        // "../escaped.xml" seen from LocationCfg would land directly in the installation folder,
        // so that is where to look.
        EXPECT_FALSE(std::filesystem::exists(install.file("escaped.xml")));
        EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/kept.xml")), kept);
        if (row.ok) {
            EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/rooms.xml")), fresh);
            EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/sub/extra.txt")), "abc");
            // The fetched list itself becomes the installed one, byte for byte, which is what
            // records version 4 for the next check.
            EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/update.xml")), newList);
            struct stat st {};
            ASSERT_EQ(::stat(install.file("LocationCfg/sub/extra.txt").c_str(), &st), 0);
            // The mask 0111 covers the execute bits of owner, group and others.
            EXPECT_EQ(st.st_mode & 0111, 0u) << "nothing fetched is made runnable";
        } else {
            EXPECT_FALSE(outcome.failure.empty());
            // In the rows where extra.txt is wrong or missing, rooms.xml arrives intact and passes
            // its own check. Finding the old text here shows that replacing waits until the whole
            // list has been checked.
            EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/rooms.xml")), "<rooms>old</rooms>")
                << "a failed update replaces nothing";
            EXPECT_FALSE(std::filesystem::exists(install.file("LocationCfg/sub/extra.txt")));
            EXPECT_EQ(testsupport::TempFolder::read(install.file("LocationCfg/update.xml")), list("3", ""))
                << "the old version stays, so the lobby asks again";
        }
    }
}

TEST_F(RenewFolderTest, AGameFolderIsCheckedAndRenewedBeforeItsRoomsOpen)
{
    const std::string client = "<client v2/>";
    const std::string newList = list("2", entry("lord.bin", std::to_string(client.size()), sha256Hex(client)));
    // The expected result is false only where a newer release was found and could not be put in
    // place. Nothing to ask about, or no answer from the service, counts as up to date, so the
    // game stays playable. The backslash row shows that both separators are accepted. "<client
    // v3/>" is as long as the listed "<client v2/>", 12 bytes, so only its hash differs. The last
    // two rows offer a newer list that must be ignored.
    struct Row {
        const char* name;
        const char* clientPath;
        std::map<std::string, std::string> service;
        bool upToDate;
        const char* clientAfter;
    } rows[] = {
        {"current", "lord/lord.exe", {{"/update/lord/update.xml", httpOk(list("1", ""))}}, true, "<client v1/>"},
        {"renewed by the updater", "lord\\lord.exe",
         {{"/update/lord/update.xml", httpOk(newList)}, {"/update/lord/lord.bin", httpOk(client)}}, true,
         "<client v2/>"},
        {"a release whose file fails its check", "lord/lord.exe",
         {{"/update/lord/update.xml", httpOk(newList)}, {"/update/lord/lord.bin", httpOk("<client v3/>")}}, false,
         "<client v1/>"},
        {"no service file for the game", "lord/lord.exe", {}, true, "<client v1/>"},
        {"no folder", "lord.exe", {{"/update/update.xml", httpOk(newList)}}, true, "<client v1/>"},
        {"a folder outside the installation", "../lord/lord.exe", {{"/update/../lord/update.xml", httpOk(newList)}},
         true, "<client v1/>"},
    };
    // Copying does not create the target's folder, so it is made first. Both steps stay outside
    // the loop because copy_file throws when the target already exists.
    std::filesystem::create_directories(install.file("updater"));
    std::filesystem::copy_file(ZRUPDATE_PATH, install.file("updater/ZRUpdate"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts version 1 back for each row, because the renewing row leaves the version 2 list and
        // client behind.
        install.write("lord/update.xml", list("1", ""));
        install.write("lord/lord.bin", "<client v1/>");
        PathHttpServer service(row.service);
        configure(service.port());
        EXPECT_EQ(CuUpdater::checkGame(install.path().string(), row.clientPath), row.upToDate);
        EXPECT_EQ(testsupport::TempFolder::read(install.file("lord/lord.bin")), row.clientAfter);
    }
}
