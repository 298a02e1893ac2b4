#include "platform/os/ProcessTempFolder.h"

#include "platform/os/Process.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::os {
namespace {

constexpr const char* kOwnerLock = "owner.lock";

std::string g_folder;

void removeOwnFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

// Whether the process the folder is named after runs (ours to signal or not).
bool namedProcessRuns(const std::filesystem::path& folder)
{
    const std::string name = folder.filename().string();
    pid_t pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0)
        return false; // no process has that id
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A folder whose owner lock can be taken belongs to a process that has ended
// (the kernel drops a flock with its last descriptor, however the process died).
bool ownerHasEnded(const std::filesystem::path& folder)
{
    int fd = ::open((folder / kOwnerLock).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // No lock yet: its owner, named by the folder, is making it now, or
        // was killed before it could.
        return !namedProcessRuns(folder);
    }
    bool ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return ended;
}

std::string makeFolder()
{
    const std::string root = tempFolder() + "/atrium-" + std::to_string(::getuid());
    if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info {};
    // Another user's folder of that name is not ours to write into.
    if (::lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return {};
    removeDeadProcessFolders(root);
    const std::string folder = root + "/" + std::to_string(::getpid());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored); // a dead namesake's, not yet swept
    if (::mkdir(folder.c_str(), 0700) != 0)
        return {};
    // The descriptor stays open for the life of the process: it is the lock.
    // Taken under another name and then put in place, so that another
    // program's sweep never finds the lock made but not yet held.
    const std::string making = folder + "/" + kOwnerLock + ".new";
    int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0
        || ::rename(making.c_str(), (folder + "/" + kOwnerLock).c_str()) != 0) {
        if (fd >= 0)
            ::close(fd);
        std::filesystem::remove_all(folder, ignored);
        return {};
    }
    return folder;
}

}

int removeDeadProcessFolders(const std::string& root)
{
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory(error) || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (name == std::to_string(::getpid()) || !ownerHasEnded(entry.path()))
            continue;
        std::error_code ignored;
        if (std::filesystem::remove_all(entry.path(), ignored) > 0)
            ++removed;
    }
    return removed;
}

std::string processTempFolder()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_folder = makeFolder();
        if (!g_folder.empty())
            std::atexit(removeOwnFolder);
    });
    return g_folder;
}

}
