/*
 * Tests CzXmlTree on a small configuration document, on input it must refuse and on malformed
 * UTF-8. The fixture parses kConfig afresh for each of its tests, which then ask for nodes by path
 * and read names, text and numbers by index from the returned CzXmlNodeList. The free tests build
 * their own trees and change the settings of the shared CzLog instance, so they call resetSettings
 * afterwards.
 */
#include "foundation/core/CzLog.h"
#include "foundation/xml/CzXmlTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NzFoundation;

namespace {

const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<config version="3">
  <server Port="8000">
    <ip>10.0.0.5</ip>
    <name>大厅</name>
    <ratio>0.75</ratio>
    <empty></empty>
  </server>
  <game id="1">landlord</game>
  <game id="2">pig</game>
  <game id="3">dice</game>
  <list>
    <property name="a"><value>1</value></property>
    <property name="b"/>
  </list>
</config>)";

class XmlTreeTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test queries a tree that was not
    // built.
    void SetUp() override { ASSERT_TRUE(tree.build(kConfig)); }
    CzXmlTree tree;
};

TEST_F(XmlTreeTest, PathsSelectElementsAndAttributes)
{
    const struct {
        const char* path;
        size_t count;
        const char16_t* firstText;
    } cases[] = {
        {"config/server/ip", 1, u"10.0.0.5"},
        {"/config/server/ip/", 1, u"10.0.0.5"},
        {"config/server/name", 1, u"\u5927\u5385"},
        {"config/server/Port", 1, u"8000"},   // no such child: the attribute
        {"config/server/port", 0, u""},       // names are case-sensitive
        {"config/game", 3, u"landlord"},
        {"config/version", 1, u"3"},
        {"other/server", 0, u""},
        {"config/missing/ip", 0, u""},
        {"config/server/empty", 1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CzXmlNodeList list = tree.getNodes(c.path);
        EXPECT_EQ(list.count(), c.count);
        // Lists without nodes also give an empty string, so only the count tells a missing node
        // from an empty element: config/missing/ip has 0, config/server/empty has 1.
        EXPECT_EQ(list.getText(0).text(), c.firstText);
    }
    CzXmlNodeList games = tree.getNodes("config/game");
    EXPECT_EQ(games.getText(2).text(), u"dice");
    EXPECT_EQ(games.getValue(1).text(), u"game");
    EXPECT_EQ(games.getText(3).text(), u""); // beyond the list
    EXPECT_EQ(games.getInt(7), 0);
    EXPECT_EQ(tree.getNodes("config/server/Port").getValue(0).text(), u"Port");
    EXPECT_EQ(tree.getNodes("config/server/Port").getInt(0), 8000);
    EXPECT_FLOAT_EQ(tree.getNodes("config/server/ratio").getFloat(0), 0.75f);
    // Empty text reads as 0, just like an index beyond the list, so getInt alone cannot tell a
    // stored zero from a missing number.
    EXPECT_EQ(tree.getNodes("config/server/empty").getInt(0), 0);
    EXPECT_EQ(tree.getNodes("/").getValue(0).text(), u"config");
    EXPECT_EQ(tree.getNodes("config").count(), 1u);
    EXPECT_EQ(tree.textAt("config/none", CzString(u"fallback")).text(), u"fallback");

    CzXmlNodeList server = tree.getNodes("config/server");
    // With a parent list the path starts below the node at the given index. server holds one node,
    // so index 1 finds nothing.
    EXPECT_EQ(tree.getNodes("ip", &server, 0).getText(0).text(), u"10.0.0.5");
    EXPECT_TRUE(tree.getNodes("ip", &server, 1).empty());
    std::string longPath(2000, 'a');
    EXPECT_TRUE(tree.getNodes(longPath.c_str()).empty());
}

TEST_F(XmlTreeTest, ChildrenAndAttributesInDocumentOrder)
{
    // The four child elements take indexes 0 to 3 and the Port attribute follows at 4.
    CzXmlNodeList nodes = tree.selectNodes("config/server");
    ASSERT_EQ(nodes.count(), 5u);
    EXPECT_EQ(nodes.getValue(0).text(), u"ip");
    EXPECT_EQ(nodes.getValue(3).text(), u"empty");
    EXPECT_EQ(nodes.getValue(4).text(), u"Port");
    EXPECT_EQ(nodes.getText(4).text(), u"8000");

    CzXmlNodeList list = tree.getNodes("config/list");
    // Two property elements give three nodes: the first its value child and then its name
    // attribute, the second only its name.
    CzXmlNodeList props = tree.getProperties(list, 0);
    ASSERT_EQ(props.count(), 3u);
    EXPECT_EQ(props.getValue(0).text(), u"value");
    EXPECT_EQ(props.getInt(0), 1);
    EXPECT_EQ(props.getText(1).text(), u"a");
    EXPECT_EQ(props.getText(2).text(), u"b");
}

TEST(XmlTree, LoadAndBuildFailuresAreLogged)
{
    std::vector<std::string> lines;
    CzLog::instance().resetSettings();
    CzLog::instance().setConsoleSink([&](std::string_view t) { lines.emplace_back(t); });
    CzXmlTree tree;
    EXPECT_FALSE(tree.load("/nonexistent/folder/config.xml"));
    EXPECT_FALSE(tree.build("<a><b></a>"));
    EXPECT_TRUE(tree.getNodes("a").empty());
    CzLog::instance().resetSettings();
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match only at the start, so the rest of the message stays
    // unchecked.
    EXPECT_EQ(lines[0].rfind("[Error] CzXmlTree::load Load File Path [/nonexistent/folder/config.xml]. error", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("[Error] CzXmlTree::build Parse error, id: ", 0), 0u) << lines[1];
}

// Malformed UTF-8 reaches the reader as U+FFFD: a truncated sequence at the
// very end would otherwise have it read past the text.
TEST(XmlTree, MalformedUtf8IsReadAsReplacementCharacters)
{
    // 0xC3 announces a two-byte sequence but '<' follows, so that byte alone becomes U+FFFD and
    // the closing tag survives. 0xF0 and 0xF4 announce four bytes, and the text ends before they
    // arrive.
    struct Row {
        const char* name;
        std::string text;
        bool parses;
        std::u16string value;
    } rows[] = {
        {"stray lead byte", "<a>x\xC3</a>", true, u"x\uFFFD"},
        {"truncated at the end", "<a>x</a>\xF0\xF0", true, u"x"},
        {"truncated in a name at the end", "<a b=\"1\" c\xF4\xF0", false, u""},
        {"well formed", "<a>\xE5\xA4\xA7</a>", true, u"\u5927"},
    };
    CzLog::instance().setMode(CzLogMode::Nothing);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CzXmlTree tree;
        EXPECT_EQ(tree.build(r.text.c_str()), r.parses);
        if (r.parses) {
            EXPECT_EQ(tree.textAt("/a").text(), r.value);
        }
    }
    CzLog::instance().resetSettings();
}

}
