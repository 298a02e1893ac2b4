/*
 * Wraps the POSIX calls for running child processes and talking to them over pipes, and finds the
 * program's own, temporary and configuration folders. A parent creates pipes whose ends are
 * close-on-exec, and spawn() lifts that flag for just the descriptors it is told to pass on. Reads
 * and writes fold errno into a PipeResult, so a caller branches on its status. An ended child can
 * be reaped only once: whichever of isAlive(), reapIfEnded() or waitExit() sees the end first uses
 * it up.
 */
#include "platform/os/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::os {

bool createPipe(PipeEnds& out, bool nonBlocking, size_t capacity)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) != 0)
        return false;
    // The kernel may refuse the size; the pipe then keeps its default and the call still succeeds.
    if (capacity > 0) {
        ::fcntl(fds[0], F_SETPIPE_SZ, static_cast<int>(capacity));
    }
    out.readFd = fds[0];
    out.writeFd = fds[1];
    return true;
}

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

bool isNonBlocking(int fd)
{
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK);
}

// length must be above zero: read() answers 0 to an empty request, which would be reported as
// Closed. An interrupted call counts as NoData, so the caller simply tries again.
PipeResult readFd(int fd, void* buffer, size_t length)
{
    ssize_t n = ::read(fd, buffer, length);
    if (n > 0)
        return {PipeIo::Done, static_cast<size_t>(n)};
    if (n == 0)
        return {PipeIo::Closed, 0};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {PipeIo::NoData, 0};
    return {errno == EPIPE ? PipeIo::Closed : PipeIo::Error, 0};
}

// Done may cover fewer bytes than length, and the caller sends the rest. Closed on EPIPE relies on
// SIGPIPE being ignored, as spawn() arranges; by default that signal would end the process.
PipeResult writeFd(int fd, const void* data, size_t length)
{
    ssize_t n = ::write(fd, data, length);
    if (n >= 0)
        return {PipeIo::Done, static_cast<size_t>(n)};
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return {PipeIo::NoData, 0};
    return {errno == EPIPE ? PipeIo::Closed : PipeIo::Error, 0};
}

bool waitWritable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLOUT, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLOUT);
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    // Hang-up and error count as readable, so that the following readFd() runs and reports the
    // end.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR));
}

pid_t spawn(const std::string& path, const std::vector<std::string>& argv, const std::vector<int>& inherit)
{
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto the same number clears close-on-exec for that descriptor.
    for (int fd : inherit)
        posix_spawn_file_actions_adddup2(&actions, fd, fd);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child starts with no signal blocked and SIGTERM at its default,
    // whatever this program does with them (it may wait for SIGTERM itself).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, term;
    sigemptyset(&none);
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &term);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// An ended child stays a zombie that kill(pid, 0) still finds, so it is reaped first. Its exit
// code is dropped here, and a later reapIfEnded() answers -2. For a pid that is not a child,
// waitpid() fails and kill() alone decides.
bool isAlive(pid_t pid)
{
    if (pid <= 0)
        return false;
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid)
        return false;
    return ::kill(pid, 0) == 0;
}

int reapIfEnded(pid_t pid)
{
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return -1;
    if (r != pid)
        return -2;
    // An exit code of 3 gives 3; an end by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Checks at least once, even with a time-out of 0, then about every 10 ms. The answer -1 stands
// both for a child still running and for a pid that is no child.
int waitExit(pid_t pid, int timeoutMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int code = reapIfEnded(pid);
        if (code >= 0)
            return code;
        if (code == -2 || std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void terminate(pid_t pid)
{
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

void terminateNow(pid_t pid)
{
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

std::string modulePath()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string moduleFolder()
{
    std::string p = modulePath();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string tempFolder()
{
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? t : "/tmp";
}

std::string configFolder()
{
    std::string base;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.config";
    else
        base = tempFolder();
    ::mkdir(base.c_str(), 0700);
    std::string folder = base + "/atrium";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

int acquireInstanceLock(const std::string& name)
{
    std::string path = configFolder() + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lock file stays in place: unlinking it could let one process lock the old file while another
// locks a new one of the same name.
void releaseInstanceLock(int fd)
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

}
