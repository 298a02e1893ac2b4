#include "platform/web/BrowserLauncher.h"

#include "platform/os/Process.h"
#include "platform/web/WebText.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace platform::web {

namespace {

// How long xdg-open is given to say it failed: it ends at once where no
// browser or desktop is there, and hands the page over in a moment where one
// is. Still running after this it runs the browser itself: the page is open.
constexpr int kAnswerMs = 3000;

// xdg-open where the player's PATH finds it (the desktop may bring its own),
// empty where none is.
std::string findXdgOpen()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = dirs.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/') { // a relative folder would depend on where the program runs
            const std::string candidate = dir + "/xdg-open";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

BrowserLauncher& launcher()
{
    static BrowserLauncher l;
    return l;
}

// xdg-open ends as soon as the browser has the page; children that ended are
// reaped on the next launch so none is left behind as a zombie.
std::vector<pid_t>& running()
{
    static std::vector<pid_t> pids;
    return pids;
}

void reapEnded()
{
    auto& pids = running();
    pids.erase(std::remove_if(pids.begin(), pids.end(), [](pid_t pid) { return os::waitExit(pid, 0) != -1 || !os::isAlive(pid); }),
               pids.end());
}

}

bool openInBrowser(const std::string& url)
{
    WebUrl parsed;
    if (!parseWebUrl(url, parsed))
        return false;
    if (launcher())
        return launcher()(url);
    reapEnded();
    const std::string xdgOpen = findXdgOpen();
    if (xdgOpen.empty())
        return false;
    pid_t pid = os::spawn(xdgOpen, {"xdg-open", url}, {});
    if (pid <= 0)
        return false;
    const int exitCode = os::waitExit(pid, kAnswerMs);
    if (exitCode == -1) {
        running().push_back(pid);
        return true;
    }
    return exitCode == 0;
}

void setBrowserLauncher(BrowserLauncher l) { launcher() = std::move(l); }

}
