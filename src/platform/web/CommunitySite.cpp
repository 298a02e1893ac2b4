#include "platform/web/CommunitySite.h"

#include "platform/web/WebText.h"

#include <mutex>

namespace platform::web {

namespace {

struct Site {
    std::mutex lock;
    std::string host = "127.0.0.1";
    uint16_t port = 8080;
};

Site& site()
{
    static Site s;
    return s;
}

}

void setCommunityServer(const std::string& host, uint16_t port)
{
    std::lock_guard<std::mutex> guard(site().lock);
    site().host = host;
    site().port = port;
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
    return "http://" + site().host + ":" + std::to_string(site().port) + pathAndQuery;
}

bool isCommunityUrl(const std::string& url)
{
    WebUrl parsed;
    if (!parseWebUrl(url, parsed) || parsed.scheme != "http")
        return false;
    std::lock_guard<std::mutex> guard(site().lock);
    WebUrl own;
    std::string ownText = "http://" + site().host + ":" + std::to_string(site().port) + "/";
    return parseWebUrl(ownText, own) && parsed.host == own.host && parsed.port == own.port;
}

}
