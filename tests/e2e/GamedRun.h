#pragma once
// The real gamed program for whole-system tests: a temporary folder with the
// servers' ticket key, gamed started on a port of its choosing with its output
// in a log file, and stopped with SIGTERM when the run ends.
#include "servers/common/SeatTicket.h"

#include "foundation/core/CzThread.h"
#include "platform/os/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class GamedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/gamed-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_keyPath = m_folder + "/ticket.key";
        m_logPath = m_folder + "/gamed.log";
        auto key = servers::TicketKey::loadOrCreate(m_keyPath, true);
        ASSERT_TRUE(key);
        m_key = std::make_unique<servers::TicketKey>(*key);
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            platform::os::terminate(m_pid);
            platform::os::waitExit(m_pid, 10000);
        }
        std::system(("rm -rf " + m_folder).c_str());
    }

    // Starts gamed for the game, on the port given or (0) one of its
    // choosing; true once it has written the port it listens on.
    bool startGamed(const std::string& game, const std::vector<std::string>& extra, uint16_t port = 0)
    {
        m_game = game;
        m_extra = extra;
        return launchGamed(std::to_string(port));
    }

    // gamed dies at once (SIGKILL, as in a crash) and is started again on the
    // same port with the same arguments; true once it listens again.
    bool crashAndRestartGamed()
    {
        return killGamed() && launchGamed(std::to_string(m_port));
    }

    bool launchGamed(const std::string& port)
    {
        std::string portFile = m_folder + "/port";
        std::remove(portFile.c_str());
        // The open-files limits it starts with, when the test sets them.
        std::string limits = m_openFilesHard == 0 ? std::string()
                                                  : "ulimit -Sn " + std::to_string(m_openFilesSoft) + " && ulimit -Hn "
                + std::to_string(m_openFilesHard) + " && ";
        std::vector<std::string> args = {"/bin/sh", "-c",
                                         limits + "exec \"$0\" \"$@\" >>" + m_logPath + " 2>&1", GAMED_PATH,
                                         "--game", m_game, "--port", port, "--port-file", portFile,
                                         "--ticket-key", m_keyPath};
        args.insert(args.end(), m_extra.begin(), m_extra.end());
        m_pid = platform::os::spawn("/bin/sh", args, {});
        if (m_pid <= 0)
            return false;
        // An ASan server on a loaded machine may take long to start.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text = readFile(portFile);
            if (!text.empty()) {
                m_port = static_cast<uint16_t>(std::stoul(text));
                return m_port != 0;
            }
            if (!platform::os::isAlive(m_pid))
                return false;
            NzFoundation::CzThread::sleep(25);
        }
        return false;
    }

    // Ends gamed at once, as a crash would (SIGKILL), and reaps it.
    bool killGamed()
    {
        if (m_pid <= 0)
            return false;
        platform::os::terminateNow(m_pid);
        const bool ended = platform::os::waitExit(m_pid, 10000) != -1;
        m_pid = -1;
        return ended;
    }

    std::string m_folder, m_keyPath, m_logPath;
    std::string m_game;
    std::vector<std::string> m_extra;
    std::unique_ptr<servers::TicketKey> m_key;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
    unsigned m_openFilesSoft = 0, m_openFilesHard = 0; // 0: as the test runs
};

}
