#include "platform/web/BrowserLauncher.h"

#include "platform/os/Process.h"
#include "platform/web/WebText.h"

#include <algorithm>
#include <vector>

namespace platform::web {

namespace {

constexpr char kXdgOpen[] = "/usr/bin/xdg-open";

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
    pid_t pid = os::spawn(kXdgOpen, {"xdg-open", url}, {});
    if (pid <= 0)
        return false;
    running().push_back(pid);
    return true;
}

void setBrowserLauncher(BrowserLauncher l) { launcher() = std::move(l); }

}
