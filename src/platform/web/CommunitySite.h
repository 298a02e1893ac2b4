#pragma once
// Where the community web server is: the one host and port the page views
// fetch pages from (every other address goes to the user's browser). The
// programs set it from their configuration at start; 127.0.0.1:8080 until
// then. On loopback its pages are plain http; on any other host the service
// speaks only TLS, and its pages are https, fetched trusting the configured CA
// (platform/os/TrustedCa.h). Any thread.

#include <cstdint>
#include <string>

namespace platform::web {

void setCommunityServer(const std::string& host, uint16_t port = 8080);
std::string communityHost();
uint16_t communityPort();
// "http://host:port" (https off loopback) followed by pathAndQuery (which
// starts with '/').
std::string communityUrl(const std::string& pathAndQuery);
// An address of the community's scheme on exactly its host and port.
bool isCommunityUrl(const std::string& url);

}
