/*
 * Runs a gamed child and measures it from outside. start() forks and pins the child, then reads
 * its standard output until a line gives the port. From then on alive() collects the exit status,
 * and exitReport() and stop() work from what it stored. The memory and time figures are parsed
 * from text under /proc at each call. RunFolder makes the temporary folder with the key and log
 * paths, and has to outlive the child that uses them.
 */
#include "GamedProcess.h"

#include "servers/common/SeatTicket.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <sched.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Steady clock, so a change of the system time can neither stretch nor cut short a deadline.
int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}

std::string findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty PATH entry, which a shell takes for the current folder, is skipped.
        if (folder.empty())
            continue;
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

GamedProcess::~GamedProcess()
{
    // Also covers a start() that failed after the fork: m_pid is set by then, so the child is
    // stopped and reaped here.
    if (m_pid > 0 && !m_ended)
        stop(3000);
    if (m_stdout >= 0)
        ::close(m_stdout);
}

bool GamedProcess::start(const std::string& program, const std::vector<std::string>& args, int core,
                         const std::string& stderrPath, int timeoutMs, std::string& error)
{
    if (::access(program.c_str(), X_OK) != 0) {
        error = "no gamed program at " + program;
        return false;
    }
    std::string taskset = findInPath("taskset");
    m_taskset = !taskset.empty();
    std::vector<std::string> argv;
    // taskset replaces itself with the program it is given, so the forked pid is gamed's own
    // either way.
    if (m_taskset) {
        argv = {taskset, "-c", std::to_string(core)};
    }
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    // execv wants a null-terminated array of char pointers. These point into argv's strings, so
    // argv must not change from here on. It is built before the fork, which leaves the child
    // nothing to allocate.
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    // Close-on-exec applies to these descriptors but not to the copies dup2 makes, so gamed keeps
    // just its standard output and error. The parent closes its write end after the fork;
    // otherwise it would never see end of file when the child dies.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    int errFd = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (errFd < 0) {
        error = "cannot write " + stderrPath;
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        ::close(errFd);
        return false;
    }
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        // Without taskset the child pins itself. The affinity survives execv, so gamed starts on
        // the core. If execv fails, the child leaves with code 127 through _exit, which skips the
        // parent's exit handlers and buffered output.
        if (!m_taskset) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(core, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(errFd);
    // Stored before the wait below, so every failure from here on leaves the child and the pipe to
    // the destructor.
    m_pid = pid;
    m_stdout = out[0];

    // The first line names the port: "gamed: lord tables on 127.0.0.1:PORT".
    std::string line;
    int64_t deadline = nowMs() + timeoutMs;
    // A read may bring part of a line, so pieces are gathered until a newline shows up. The
    // deadline covers the whole wait, not each read.
    while (line.find('\n') == std::string::npos) {
        int64_t left = deadline - nowMs();
        if (left <= 0) {
            error = "gamed did not report its port in time";
            return false;
        }
        pollfd p{m_stdout, POLLIN, 0};
        // Waits in slices of at most 200 ms: with 1000 ms left it polls for 200, then checks that
        // the child still lives. An interrupted poll takes the same path and tries again.
        if (::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 200))) <= 0) {
            if (!alive()) {
                error = "gamed ended at start: " + exitReport();
                return false;
            }
            continue;
        }
        char buffer[256];
        ssize_t n = ::read(m_stdout, buffer, sizeof buffer);
        if (n <= 0) {
            // Called for its side effect: if the child has already exited, this stores the status
            // that exitReport() reads next.
            alive();
            error = "gamed closed its output at start: " + exitReport();
            return false;
        }
        line.append(buffer, static_cast<size_t>(n));
        // Bounds the memory spent on a program that prints without ever ending a line.
        if (line.size() > 4096) {
            error = "gamed printed no port line";
            return false;
        }
    }
    line.resize(line.find('\n'));
    size_t colon = line.rfind(':');
    long port = colon == std::string::npos ? 0 : std::strtol(line.c_str() + colon + 1, nullptr, 10);
    if (port <= 0 || port > 65535) {
        error = "unexpected first line from gamed: " + line;
        return false;
    }
    m_port = static_cast<uint16_t>(port);
    return true;
}

bool GamedProcess::alive()
{
    if (m_pid <= 0 || m_ended)
        return false;
    int status = 0;
    // WNOHANG returns 0 while the child runs and its pid once it has ended. That second answer
    // comes once, since it also reaps the child, so the status is kept and m_ended stops further
    // calls.
    pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        m_ended = true;
        m_status = status;
        return false;
    }
    return r == 0;
}

std::string GamedProcess::exitReport() const
{
    if (!m_ended)
        return "running";
    if (WIFEXITED(m_status))
        return "exit code " + std::to_string(WEXITSTATUS(m_status));
    if (WIFSIGNALED(m_status))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(m_status)) + " (" +
               strsignal(WTERMSIG(m_status)) + ")";
    return "ended";
}

bool GamedProcess::stop(int timeoutMs)
{
    if (m_pid <= 0)
        return false;
    // A child that ended by itself skips the signals and is judged by its exit code alone. A child
    // that needed SIGKILL counts as a failed stop, and the blocking waitpid then reaps it.
    if (alive()) {
        ::kill(m_pid, SIGTERM);
        int64_t deadline = nowMs() + timeoutMs;
        while (alive() && nowMs() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (alive()) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            if (::waitpid(m_pid, &status, 0) == m_pid) {
                m_ended = true;
                m_status = status;
            }
            return false;
        }
    }
    return WIFEXITED(m_status) && WEXITSTATUS(m_status) == 0;
}

std::optional<uint64_t> GamedProcess::rssKiB() const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
    std::string line;
    // The match is at the start of the line. strtoull skips the blanks after the six-character
    // label and stops at the unit.
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtoull(line.c_str() + 6, nullptr, 10);
    return std::nullopt;
}

std::optional<double> GamedProcess::cpuSeconds() const
{
    std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The command name is in parentheses and may hold spaces: count fields after it.
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Skips the parenthesis and the blank after it, so the first field read is the state.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime is 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            stime = std::strtoull(field.c_str(), nullptr, 10);
    }
    long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return std::nullopt;
    // Both counters are in clock ticks: 250 user and 50 system ticks at 100 per second give 3.0
    // seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(ticks);
}

std::optional<std::pair<double, double>> GamedProcess::schedSeconds() const
{
    return readSchedSeconds(std::to_string(m_pid));
}

std::optional<std::pair<double, double>> readSchedSeconds(const std::string& procEntry)
{
    std::ifstream in("/proc/" + procEntry + "/schedstat");
    unsigned long long runNs = 0, waitNs = 0;
    // The first two numbers are nanoseconds run and nanoseconds waited; 1500000000 becomes 1.5.
    if (!(in >> runNs >> waitNs))
        return std::nullopt;
    return std::make_pair(static_cast<double>(runNs) / 1e9, static_cast<double>(waitNs) / 1e9);
}

// gamed beside this build's bench folder.
std::string defaultGamedPath()
{
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length comes from its result.
    std::string path(self, static_cast<size_t>(n));
    // Cuts the program's own name: /b/bench/gamed/tool leads to /b/src/servers/gamed/gamed once
    // the two steps up are resolved.
    path.resize(path.rfind('/'));
    return path + "/../../src/servers/gamed/gamed";
}

// A fresh random key, 64 hex digits, readable by its owner only.
bool writeTicketKey(const std::string& path)
{
    std::random_device device;
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < servers::TicketKey::kSize; ++i) {
        // Keeps the low eight bits of each random value and writes the high half first: 0xa7
        // becomes "a7".
        uint8_t b = static_cast<uint8_t>(device());
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    // O_EXCL makes this fail when the file exists, so a key already in use is never overwritten.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
    // close stands first so that it runs even after a short write, and its own failure counts too.
    return ::close(fd) == 0 && ok;
}

RunFolder::RunFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X characters in place. On failure m_folder stays empty, which tells the
    // destructor that there is nothing to remove, and m_key stays empty, so ready() is false.
    if (!::mkdtemp(folder.data()))
        return;
    m_folder = folder;
    m_keyPath = m_folder + "/ticket.key";
    m_logPath = m_folder + "/gamed.log";
    if (writeTicketKey(m_keyPath))
        m_key = servers::TicketKey::loadOrCreate(m_keyPath, false);
}

RunFolder::~RunFolder()
{
    if (m_folder.empty() || m_keep)
        return;
    // rmdir removes just an empty folder, so the files go first.
    std::remove(m_keyPath.c_str());
    std::remove(m_logPath.c_str());
    ::rmdir(m_folder.c_str());
}
