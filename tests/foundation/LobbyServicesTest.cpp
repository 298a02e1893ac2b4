// What the game clients take from the lobby: the level of an experience value
// and the configuration file "AtriumConfig.xml".

#include "foundation/core/CzLog.h"
#include "foundation/users/UserLevel.h"
#include "foundation/xml/AtriumConfig.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

using NzFoundation::AtriumConfig;
using NzFoundation::CzString;

// Level n begins at 1000 * n * n points: 18 at 324000, 19 at 361000, 20 at 400000. The rows sit on
// both sides of such limits. The largest 32-bit value shows that 20 is the top level, since the
// square rule alone would give 2072.
TEST(UserLevel, EachLevelSpansFromItsSquareToTheNext)
{
    const struct {
        uint32_t experience;
        uint32_t level;
    } rows[] = {
        {0, 0},       {999, 0},     {1000, 1},     {3999, 1},       {4000, 2},      {8999, 2},
        {9000, 3},    {360999, 18}, {361000, 19},  {399999, 19},    {400000, 20},   {0xFFFFFFFFu, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.experience);
        EXPECT_EQ(calcUserLevel(row.experience), row.level);
    }
}

TEST(AtriumConfigFile, ValuesAndDefaults)
{
    // The logger is shared by the whole process; this mode keeps whatever load may log about the
    // missing and broken rows out of the test output.
    NzFoundation::CzLog::instance().setMode(NzFoundation::CzLogMode::Nothing);
    testsupport::TempFolder dir;
    const struct {
        const char* name;
        const char* text; // null: no file
        bool loaded;
        const char16_t* serverIp;
        uint16_t port;
        bool tls;
        const char* caFile;
        const char16_t* chatIp;
        const char16_t* gameChatIp;
        const char16_t* webIp;
        uint16_t webPort;
    } rows[] = {
        {"no file", nullptr, false, u"127.0.0.1", 1717, false, "", u"", u"127.0.0.1", u"127.0.0.1", 8080},
        {"broken file", "<config><server>", false, u"127.0.0.1", 1717, false, "", u"", u"127.0.0.1", u"127.0.0.1", 8080},
        {"every element",
         "<config><server><ip>lobby.example</ip><Port>1800</Port><tls>1</tls><caFile>certs/ca.pem</caFile></server>"
         "<chatSrv><ip>10.0.0.7</ip></chatSrv><web><ip>www.example</ip><Port>8181</Port></web></config>",
         true, u"lobby.example", 1800, true, "certs/ca.pem", u"10.0.0.7", u"10.0.0.7", u"www.example", 8181},
        {"no port gives 0", "<config><server><ip>10.1.2.3</ip></server></config>", true, u"10.1.2.3", 0, false, "",
         u"", u"", u"10.1.2.3", 8080},
        {"a port out of range gives 0", "<config><server><ip>h</ip><Port>70000</Port></server></config>", true, u"h", 0,
         false, "", u"", u"", u"h", 8080},
        {"attributes", "<config><server ip=\"h2\" Port=\"99\" tls=\"0\"/><chatSrv ip=\"c\"/></config>", true, u"h2", 99,
         false, "", u"c", u"c", u"h2", 8080},
        {"a web port out of range is the default",
         "<config><server><ip>h</ip></server><web><Port>0</Port></web></config>", true, u"h", 0, false, "", u"",
         u"", u"h", 8080},
        {"no host at all", "<config><web><Port>81</Port></web></config>", true, u"", 0, false, "", u"", u"",
         u"127.0.0.1", 81},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = dir.file("missing.xml");
        // Rows without text keep the path of missing.xml, a name that none of the other rows
        // writes.
        if (row.text)
            path = dir.write(std::string(row.name) + ".xml", row.text);
        // A failed load still returns an object filled with defaults, so loaded is what tells a
        // failure from a file that holds the same values.
        AtriumConfig config = AtriumConfig::load(path.c_str());
        EXPECT_EQ(config.loaded, row.loaded);
        EXPECT_EQ(config.serverIp, CzString(row.serverIp));
        EXPECT_EQ(config.serverPort, row.port);
        EXPECT_EQ(config.serverTls, row.tls);
        EXPECT_EQ(config.caFile, row.caFile);
        EXPECT_EQ(config.chatServerIp, CzString(row.chatIp));
        EXPECT_EQ(config.gameChatServerIp(), CzString(row.gameChatIp));
        // The host is compared as UTF-8, so the expected UTF-16 text is converted first.
        EXPECT_EQ(config.communityHost(), CzString(row.webIp).utf8());
        EXPECT_EQ(config.communityPort(), row.webPort);
    }
}
