#pragma once
// A server program run as it runs for real: started with its output in a log
// file, asked for the ports it bound (each started on port 0 and printing
// "... on 127.0.0.1:PORT"), stopped with SIGTERM or killed outright.

#include "platform/os/Process.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

class ServerProcess {
public:
    ~ServerProcess() { stop(); }

    // environment: NAME=VALUE settings given to the program alone, as a
    // setting that must not show on a command line reaches it.
    bool start(const std::string& program, const std::vector<std::string>& args, const std::string& logPath,
               const std::vector<std::string>& environment = {})
    {
        m_log = logPath;
        std::remove(logPath.c_str()); // no port of an earlier run may be read
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" >" + logPath + " 2>&1", program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::pair<std::string, std::optional<std::string>>> before;
        for (const std::string& setting : environment) {
            const size_t eq = setting.find('=');
            const std::string name = setting.substr(0, eq);
            const char* old = std::getenv(name.c_str());
            before.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(name.c_str(), eq == std::string::npos ? "" : setting.c_str() + eq + 1, 1);
        }
        m_pid = platform::os::spawn("/bin/sh", argv, {});
        for (const auto& [name, old] : before)
            old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str());
        return m_pid > 0;
    }
    // The n-th port the program names in its log as "127.0.0.1:PORT" (0 when
    // none shows up within the wait).
    uint16_t port(size_t n = 0, int timeoutMs = 20000) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text = log();
            size_t at = 0;
            for (size_t i = 0;; ++i) {
                at = text.find("127.0.0.1:", at);
                if (at == std::string::npos)
                    break;
                at += 10;
                if (i == n)
                    return static_cast<uint16_t>(std::stoul(text.substr(at, text.find_first_not_of("0123456789", at) - at)));
            }
            if (m_pid > 0 && !platform::os::isAlive(m_pid))
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    std::string log() const
    {
        std::ifstream in(m_log);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // SIGTERM; the exit code (-1 when it did not end in time).
    int stop()
    {
        if (m_pid <= 0)
            return -1;
        platform::os::terminate(m_pid);
        int code = platform::os::waitExit(m_pid, 10000);
        m_pid = -1;
        return code;
    }
    // SIGKILL: no chance to tidy up.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        platform::os::waitExit(m_pid, 10000);
        m_pid = -1;
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

}
