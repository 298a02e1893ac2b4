#pragma once
// A gamed child process for the load tool: started pinned to one core, its
// port read from its first line, its memory and CPU time read from /proc, and
// stopped with SIGTERM. Knows whether it died on its own.

#include "servers/common/SeatTicket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

class GamedProcess {
public:
    GamedProcess() = default;
    ~GamedProcess();
    GamedProcess(const GamedProcess&) = delete;
    GamedProcess& operator=(const GamedProcess&) = delete;

    // Starts program with args on core `core`, stderr to stderrPath, and waits
    // up to timeoutMs for the listening line. False with a message otherwise.
    bool start(const std::string& program, const std::vector<std::string>& args, int core,
               const std::string& stderrPath, int timeoutMs, std::string& error);
    pid_t pid() const { return m_pid; }
    uint16_t port() const { return m_port; }
    bool pinnedWithTaskset() const { return m_taskset; }

    // False once the process has ended; exitReport() says how.
    bool alive();
    std::string exitReport() const;
    // SIGTERM, then SIGKILL after timeoutMs. True when it ended cleanly (exit 0).
    bool stop(int timeoutMs);

    // Resident memory in KiB (VmRSS); nullopt when unreadable.
    std::optional<uint64_t> rssKiB() const;
    // User plus system CPU time in seconds.
    std::optional<double> cpuSeconds() const;
    // Seconds spent running and seconds spent runnable but waiting for a core
    // (/proc/<pid>/schedstat): the second shows a core shared with other work.
    std::optional<std::pair<double, double>> schedSeconds() const;

private:
    pid_t m_pid = -1;
    int m_stdout = -1;
    uint16_t m_port = 0;
    bool m_taskset = false;
    bool m_ended = false;
    int m_status = 0;
};

// The schedstat figures of a /proc entry ("self" or a pid).
std::optional<std::pair<double, double>> readSchedSeconds(const std::string& procEntry);

// Full path of a program found in PATH; empty when none.
std::string findInPath(const std::string& name);

// The gamed program of the build this tool belongs to.
std::string defaultGamedPath();
// Writes a fresh random ticket key (64 hex digits) readable by its owner only.
bool writeTicketKey(const std::string& path);

// A private temporary folder for one run: a fresh ticket key and gamed's log,
// removed with the folder when the run ends.
class RunFolder {
public:
    explicit RunFolder(const std::string& prefix);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // False when the folder or the key could not be made.
    bool ready() const { return m_key.has_value(); }
    const std::string& keyPath() const { return m_keyPath; }
    const std::string& logPath() const { return m_logPath; }
    const servers::TicketKey& key() const { return *m_key; }
    // Leaves the folder in place (to read the log after a failure).
    void keep() { m_keep = true; }

private:
    std::string m_folder, m_keyPath, m_logPath;
    std::optional<servers::TicketKey> m_key;
    bool m_keep = false;
};
