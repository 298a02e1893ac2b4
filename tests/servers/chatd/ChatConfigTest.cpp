/*
 * Runs command lines through the chat server's option parser and checks the resulting settings or
 * the refusal. One table drives it: each row becomes an argv with a program name in front, is
 * parsed into a fresh config, and is then judged by whether it should have been accepted.
 */
#include "servers/chatd/ChatConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ChatConfigTest, ParsesTheCommandLine)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        bool ok;
        // These expected settings are compared only when ok is true; rows that must be refused
        // fill them with unused values.
        uint16_t port;
        std::string bind;
        uint32_t maxText;
        bool quiet;
    };
    const Row rows[] = {
        {"defaults", {}, true, 20000, "127.0.0.1", 200, false},
        {"port, bind and quiet", {"--port", "0", "--bind", "0.0.0.0", "--quiet"}, true, 0, "0.0.0.0", 200, true},
        {"text cap", {"--max-text", "100"}, true, 20000, "127.0.0.1", 100, false},
        {"port out of range", {"--port", "65536"}, false, 0, "", 0, false},
        {"negative number", {"--line-burst", "-1"}, false, 0, "", 0, false},
        {"zero rate", {"--lines-per-second", "0"}, false, 0, "", 0, false},
        {"not a number", {"--port", "20000x"}, false, 0, "", 0, false},
        {"missing value", {"--port"}, false, 0, "", 0, false},
        {"unknown option", {"--ticket", "x"}, false, 0, "", 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"chatd"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        // The pointers lead into the strings of args, so args must not change or go away before
        // parse has returned.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        chatd::ChatConfig config;
        std::string error;
        ASSERT_EQ(config.parse(static_cast<int>(argv.size()), argv.data(), error), row.ok) << error;
        if (!row.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(config.port, row.port);
        EXPECT_EQ(config.bindAddress, row.bind);
        EXPECT_EQ(config.maxTextLength, row.maxText);
        EXPECT_EQ(config.quiet, row.quiet);
    }
}

}
