#pragma once
// Processes and anonymous pipes: what a parent needs to start a child with pipe
// ends inherited under their descriptor numbers, and what a child needs to use
// them. Pipe descriptors are plain ints.

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::os {

struct PipeEnds {
    int readFd = -1;
    int writeFd = -1;
};

// A pipe whose ends are close-on-exec and, when asked, non-blocking;
// capacity is a hint for the kernel buffer size.
bool createPipe(PipeEnds& out, bool nonBlocking, size_t capacity = 0);
void closeFd(int fd);
// Whether reads and writes on fd return at once instead of waiting.
bool isNonBlocking(int fd);

enum class PipeIo { Done, NoData, Closed, Error };
struct PipeResult {
    PipeIo status;
    size_t bytes;
};
PipeResult readFd(int fd, void* buffer, size_t length);
PipeResult writeFd(int fd, const void* data, size_t length);
// Waits until fd can be written; false on time-out.
bool waitWritable(int fd, int timeoutMs);
// Waits until fd has data or its writer has gone; false on time-out.
bool waitReadable(int fd, int timeoutMs);

// Starts path with argv (argv[0] included); the descriptors in inherit keep
// their numbers in the child (all are 3 or more), every other one is closed.
// Returns the child's pid, or -1.
pid_t spawn(const std::string& path, const std::vector<std::string>& argv, const std::vector<int>& inherit);
bool isAlive(pid_t pid);
// A child that has ended is reaped and its exit code returned (128 + signal
// when a signal ended it); -1 while it runs; -2 when pid is no child of ours.
int reapIfEnded(pid_t pid);
// Waits up to timeoutMs for the child to end; returns its exit code, or -1.
int waitExit(pid_t pid, int timeoutMs);
void terminate(pid_t pid);
// SIGKILL, for a child that did not end on terminate().
void terminateNow(pid_t pid);

// The running program's own path, and the folder that holds it.
std::string modulePath();
std::string moduleFolder();
std::string tempFolder();
// $XDG_CONFIG_HOME/atrium (or ~/.config/atrium), created when missing.
std::string configFolder();

// A lock file held with flock for the single-instance check; -1 when another
// process holds it.
int acquireInstanceLock(const std::string& name);
void releaseInstanceLock(int fd);

}
