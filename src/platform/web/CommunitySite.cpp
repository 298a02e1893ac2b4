/*
 * Holds one process-wide host, port and loopback flag, from which community addresses are built
 * and against which others are checked. Each access takes the same mutex, so host, port and scheme
 * are seen as one consistent set.
 */
#include "platform/web/CommunitySite.h"

#include "platform/os/Net.h"
#include "platform/web/WebText.h"

#include <mutex>

namespace platform::web {

namespace {

struct Site {
    std::mutex lock;
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
    bool loopback = true;

    // Under lock.
    std::string origin() const
    {
        return std::string(loopback ? "http" : "https") + "://" + host + ":" + std::to_string(port);
    }
};

Site& site()
{
    static Site s;
    return s;
}

}

void setCommunityServer(const std::string& host, uint16_t port)
{
    // Resolved once here: a name lookup has no place in each address made.
    const bool loopback = net::isLoopbackHost(host);
    std::lock_guard<std::mutex> guard(site().lock);
    site().host = host;
    site().port = port;
    site().loopback = loopback;
}

std::string communityHost()
{
    std::lock_guard<std::mutex> guard(site().lock);
    return site().host;
}

uint16_t communityPort()
{
    std::lock_guard<std::mutex> guard(site().lock);
    return site().port;
}

std::string communityUrl(const std::string& pathAndQuery)
{
    std::lock_guard<std::mutex> guard(site().lock);
    return site().origin() + pathAndQuery;
}

bool isCommunityUrl(const std::string& url)
{
    WebUrl parsed;
    if (!parseWebUrl(url, parsed))
        return false;
    // The mutex is not recursive: origin() is used here because communityUrl() would lock it a
    // second time.
    std::lock_guard<std::mutex> guard(site().lock);
    WebUrl own;
    return parseWebUrl(site().origin() + "/", own) && parsed.scheme == own.scheme && parsed.host == own.host
        && parsed.port == own.port;
}

}
