// The servers' command-line parser, and every server program's --help against
// the options its parser really takes.
#include "servers/common/CommandLine.h"

#include "servers/chatd/ChatConfig.h"
#include "servers/gamed/ServerConfig.h"
#include "servers/gamed/TableGame.h"
#include "servers/lobbyd/LobbyConfig.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <sys/wait.h>

namespace {

struct Parsed {
    bool quiet = false;
    std::string name;
    // Lies inside the accepted range of 1 to 100 but is passed by no row, so finding 7 afterwards
    // shows that the parser left the field alone.
    uint32_t count = 7;
};

// The arguments come by value because argv needs writable characters that stay in place until the
// parser returns. The options are bound to the fields of out, so a successful parse shows up there
// directly.
bool parse(std::vector<std::string> args, Parsed& out, std::string& error)
{
    std::vector<char*> argv{const_cast<char*>("prog")};
    for (std::string& a : args)
        argv.push_back(a.data());
    return servers::CommandLine()
        .flag("--quiet", out.quiet)
        .text("--name", out.name)
        .number("--count", 1, 100, out.count)
        .parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLineTest, TakesKnownOptionsAndRefusesAnythingElse)
{
    struct Row {
        const char* what;
        std::vector<std::string> args;
        bool ok;
        const char* error; // part of the message when refused
        Parsed expected;
    };
    // Both ends of the range are tried: 100 is taken, 0 and 101 are refused. An option that needs
    // a value takes the next word whatever it looks like, so "--name --quiet" sets the name and
    // leaves quiet false. Refused rows leave expected empty, as it is compared only after a
    // success.
    const Row rows[] = {
        {"nothing", {}, true, "", {false, "", 7}},
        {"all three", {"--quiet", "--name", "ann", "--count", "100"}, true, "", {true, "ann", 100}},
        {"a value that looks like an option", {"--name", "--quiet"}, true, "", {false, "--quiet", 7}},
        {"unknown option", {"--help"}, false, "unknown option --help", {}},
        {"a word where an option belongs", {"lobbyd.db"}, false, "unknown option lobbyd.db", {}},
        {"single dash", {"-quiet"}, false, "unknown option -quiet", {}},
        {"missing value", {"--count"}, false, "missing value for --count", {}},
        {"number below its range", {"--count", "0"}, false, "bad value for --count", {}},
        {"number above its range", {"--count", "101"}, false, "bad value for --count", {}},
        {"negative number", {"--count", "-5"}, false, "bad value for --count", {}},
        {"number with a tail", {"--count", "12x"}, false, "bad value for --count", {}},
        {"empty number", {"--count", ""}, false, "bad value for --count", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh for each row, or a value set by one row would pass for the default in the next.
        Parsed p;
        std::string error;
        EXPECT_EQ(parse(row.args, p, error), row.ok) << error;
        if (row.ok) {
            EXPECT_EQ(p.quiet, row.expected.quiet);
            EXPECT_EQ(p.name, row.expected.name);
            EXPECT_EQ(p.count, row.expected.count);
        } else {
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        }
    }
}

struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a program in a folder of its own, as a user would from a shell.
ProgramRun runIn(const testsupport::TempFolder& dir, const std::string& program, const std::string& args)
{
    // The quotes keep a path with spaces in one piece, while args stays bare so that the shell
    // splits it: "one two" arrives as two arguments. The output names are relative, so the files
    // land in the folder entered by cd.
    std::string command = "cd '" + dir.path().string() + "' && '" + program + "' " + args + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    ProgramRun r;
    // Exit statuses run from 0 to 255, so -1 cannot be mistaken for one a test expects.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testsupport::TempFolder::read(dir.file("out.txt"));
    r.err = testsupport::TempFolder::read(dir.file("err.txt"));
    // Read first, then removed: the folder is left with only what the program itself wrote, which
    // the assetgen test relies on when it checks for an empty folder.
    std::filesystem::remove(dir.file("out.txt"));
    std::filesystem::remove(dir.file("err.txt"));
    return r;
}

// Finds option names anywhere in the text, in prose as well as in the option list, and keeps each
// once. A name ends at the first character that is neither a lower-case letter nor a dash, so
// "--port=80" gives "--port".
std::set<std::string> optionsIn(const std::string& text)
{
    std::set<std::string> names;
    std::regex option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

using Parser = std::function<bool(int, char**, std::string&)>;

TEST(ServerHelpTest, EveryProgramListsTheOptionsItTakesAndRefusesOthers)
{
    struct Row {
        const char* program;
        Parser parser;
        // What the parser takes, as read from its settings (and --help itself).
        std::set<std::string> options;
    };
    const std::set<std::string> frame = {"--max-input-bytes",       "--frame-deadline-ms",    "--max-connections",
                                         "--max-per-address",       "--settle-deadline-ms",   "--max-new-per-address",
                                         "--reserved-for-players",  "--other-descriptors",    "--work-per-second"};
    // Adds the options shared by the servers and --help to a program's own: chatd's 10 names
    // become 20 with the 9 in frame. An option new to all three servers belongs in frame.
    auto with = [&frame](std::set<std::string> s) {
        s.insert(frame.begin(), frame.end());
        s.insert("--help");
        return s;
    };
    // Each parser builds a new config per call, so no probe below sees settings left by an earlier
    // one.
    const Row rows[] = {
        {LOBBYD_PATH,
         [](int argc, char** argv, std::string& e) { return lobbyd::LobbyConfig().parse(argc, argv, e); },
         with({"--quiet", "--no-link-needed", "--bind", "--web-bind", "--database", "--locations",
               "--ticket-key", "--gamed", "--tls-cert", "--tls-key", "--version", "--demo-name",
               "--add-user", "--welcome", "--port", "--web-port", "--ticket-seconds", "--login-threads",
               "--fan-out-threads", "--max-frames", "--release", "--web-max-connections", "--web-max-per-address",
               "--web-idle-ms", "--web-request-ms"})},
        {GAMED_PATH, [](int argc, char** argv, std::string& e) { return gamed::ServerConfig().parse(argc, argv, e); },
         with({"--quiet", "--game", "--bind", "--ticket-key", "--port-file", "--lobby", "--locations", "--lobby-ca",
               "--port", "--bot-wait-ms", "--bot-act-ms", "--turn-seconds", "--verify-seconds", "--next-hand-ms",
               "--rule-mode", "--trick-pause-ms", "--start-wealth", "--min-wealth", "--max-frames", "--seed"})},
        {CHATD_PATH, [](int argc, char** argv, std::string& e) { return chatd::ChatConfig().parse(argc, argv, e); },
         with({"--quiet", "--bind", "--ticket-key", "--port-file", "--locations", "--port", "--max-frames",
               "--max-text", "--line-burst", "--lines-per-second"})},
    };
    testsupport::TempFolder dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program);
        ProgramRun help = runIn(dir, row.program, "--help");
        EXPECT_EQ(help.code, 0);
        std::set<std::string> listed = optionsIn(help.out);
        // Compares whole sets, so it fails both for an option the help leaves out and for one it
        // lists beyond the row.
        EXPECT_EQ(listed, row.options);
        // Whatever the help names, the parser knows (a bad or missing value is its own matter).
        for (const std::string& name : listed) {
            if (name == "--help")
                continue;
            SCOPED_TRACE(name);
            std::string a0 = "prog", a1 = name, a2 = "1";
            // The "1" serves as the value where one is needed. After a switch such as --quiet it
            // is a stray word and may be refused itself, so the result is ignored and only a
            // complaint about this very name counts.
            char* argv[] = {a0.data(), a1.data(), a2.data()};
            std::string error;
            row.parser(3, argv, error);
            EXPECT_EQ(error.find("unknown option " + name), std::string::npos) << error;
        }
        // Switches of tests live in test builds only; the demo password
        // comes by the environment alone, never on a command line.
        for (const char* testOnly : {"--fast-hash", "--demo-password"}) {
            std::string a0 = "prog", a1 = testOnly;
            char* argv[] = {a0.data(), a1.data()};
            std::string error;
            EXPECT_FALSE(row.parser(2, argv, error)) << testOnly;
        }
        ProgramRun unknown = runIn(dir, row.program, "--no-such-option 1");
        EXPECT_EQ(unknown.code, 2);
        EXPECT_NE(unknown.err.find("unknown option --no-such-option"), std::string::npos) << unknown.err;
    }
}

TEST(ServerHelpTest, GamedNamesEveryGameItHosts)
{
    testsupport::TempFolder dir;
    ProgramRun help = runIn(dir, GAMED_PATH, "--help");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(help.out, m, std::regex("--game ([a-z|]+)"))) << help.out;
    std::set<std::string> listed;
    // The added bar closes the last name, so the loop needs no special case. "lord|pig|" has bars
    // at 4 and 8, giving "lord" and "pig"; the search from 9 finds none and ends the loop.
    std::string list = m[1].str() + "|";
    for (size_t at = 0, bar; (bar = list.find('|', at)) != std::string::npos; at = bar + 1)
        listed.insert(list.substr(at, bar - at));
    std::set<std::string> hosted;
    // The candidates are written by hand and filtered by isHostedGame. A newly hosted game must be
    // added here too, or the comparison fails as soon as the help names it.
    for (const char* game : {"lord", "mahjong", "pig", "crest", "ladder", "dice", "chess", "poker"})
        if (gamed::isHostedGame(game))
            hosted.insert(game);
    EXPECT_EQ(listed, hosted);
}

TEST(ServerHelpTest, AssetgenTakesNoOptionForItsFolder)
{
    struct Row {
        const char* args;
        int code;
        const char* output; // in the standard output or error
    };
    const Row rows[] = {
        {"--help", 0, "usage: assetgen"},
        {"--out here", 2, "unknown option --out"},
        {"-v", 2, "unknown option -v"},
        {"one two", 2, "one folder only"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        // A new folder for each row, so that files left by one run cannot fail the emptiness check
        // of the next.
        testsupport::TempFolder dir;
        ProgramRun r = runIn(dir, ASSETGEN_PATH, row.args);
        EXPECT_EQ(r.code, row.code);
        EXPECT_NE((r.out + r.err).find(row.output), std::string::npos) << r.out << r.err;
        // It wrote nothing: no package tree in a folder named after the option.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

}
