/*
 * Turns the command line into settings and refuses those that do not fit together. parse() writes
 * the options into their fields, then checks what no single option can show: that the game server
 * list can be read, and that a port open beyond loopback has a certificate and key. Both TLS
 * questions rest on isLoopback(), so one rule decides for both ports.
 */
#include "servers/lobbyd/LobbyConfig.h"

#include "servers/common/CommandLine.h"

#include <arpa/inet.h>
#include <sstream>

namespace lobbyd {

bool LobbyConfig::parse(int argc, char** argv, std::string& error)
{
    bool allowNoLink = false;
    bool ok = servers::CommandLine()
                  .flag("--quiet", quiet)
                  .frameLimits(limits)
                  .flag("--no-link-needed", allowNoLink)
                  .text("--bind", bindAddress)
                  .text("--web-bind", webBind)
                  .text("--database", database)
                  .text("--locations", locations)
                  .text("--ticket-key", ticketKeyPath)
                  .text("--gamed", gamed)
                  .text("--tls-cert", tlsCert)
                  .text("--tls-key", tlsKey)
                  .text("--version", version)
                  .text("--release", release)
                  .text("--demo-name", demoName)
                  .text("--add-user", addUser)
                  .text("--welcome", welcome)
                  .number("--port", 0, 65535, port)
                  .number("--web-port", 0, 65535, webPort)
                  .number("--ticket-seconds", 10, 86400, ticketSeconds)
                  .number("--login-threads", 1, 64, loginThreads)
                  .number("--fan-out-threads", 0, 64, fanOutThreads)
                  .number("--max-frames", 1, 100000, maxFramesPerSecond)
                  .number("--web-max-connections", 1, 100000, webMaxConnections)
                  .number("--web-max-per-address", 1, 100000, webMaxPerAddress)
                  .number("--web-idle-ms", 1000, 600000, webIdleMs)
                  .number("--web-request-ms", 100, 600000, webRequestMs)
                  .parse(argc, argv, error);
    if (allowNoLink)
        requireLink = false;
    // This map is thrown away: filling it here only makes a malformed list fail at once, with its
    // message.
    std::map<std::string, GamedEndpoint> endpoints;
    if (ok && !gamedEndpoints(endpoints, error))
        return false;
    if (ok && (wantsTls() || webWantsTls()) && (tlsCert.empty() || tlsKey.empty())) {
        error = "an address other than loopback needs --tls-cert and --tls-key";
        return false;
    }
    return ok;
}

bool LobbyConfig::gamedEndpoints(std::map<std::string, GamedEndpoint>& out, std::string& error) const
{
    std::stringstream list(gamed);
    std::string entry;
    while (std::getline(list, entry, ',')) {
        if (entry.empty())
            continue;
        // The name ends at the first '=' and the port starts after the last ':', so a host may
        // itself contain colons: "pig=::1:7101" gives host "::1" and port 7101.
        size_t eq = entry.find('=');
        size_t colon = entry.rfind(':');
        if (eq == std::string::npos || colon == std::string::npos || colon < eq || eq == 0) {
            error = "--gamed wants game=host:port entries, not \"" + entry + "\"";
            return false;
        }
        std::string port = entry.substr(colon + 1);
        // The length and digit checks come first because std::stoul throws on text that is no
        // number or is too large; "70000" passes them and fails the range check.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos
            || std::stoul(port) == 0 || std::stoul(port) > 65535) {
            error = "bad port in --gamed entry \"" + entry + "\"";
            return false;
        }
        // A game named twice keeps its last entry.
        out[entry.substr(0, eq)] = GamedEndpoint{entry.substr(eq + 1, colon - eq - 1), static_cast<uint16_t>(std::stoul(port))};
    }
    return true;
}

bool LobbyConfig::isLoopback(const std::string& address)
{
    if (address == "localhost" || address == "::1")
        return true;
    in_addr a{};
    return ::inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool LobbyConfig::wantsTls() const
{
    return !isLoopback(bindAddress);
}

bool LobbyConfig::webWantsTls() const
{
    return !isLoopback(webBind);
}

}
