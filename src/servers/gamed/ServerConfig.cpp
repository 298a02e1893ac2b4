#include "servers/gamed/ServerConfig.h"

#include <cstdlib>
#include <string_view>

namespace gamed {

namespace {
bool toNumber(const char* text, uint64_t max, uint64_t& out)
{
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (!end || *end || end == text || v > max)
        return false;
    out = v;
    return true;
}
}

bool ServerConfig::parse(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view name = argv[i];
        if (name == "--quiet") {
            quiet = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "missing value for " + std::string(name);
            return false;
        }
        const char* value = argv[++i];
        uint64_t n = 0;
        auto number = [&](uint64_t max) {
            if (!toNumber(value, max, n)) {
                error = "bad value for " + std::string(name) + ": " + value;
                return false;
            }
            return true;
        };
        if (name == "--game")
            game = value;
        else if (name == "--bind")
            bindAddress = value;
        else if (name == "--ticket-key")
            ticketKeyPath = value;
        else if (name == "--port") {
            if (!number(65535))
                return false;
            port = static_cast<uint16_t>(n);
        } else if (name == "--bot-wait-ms") {
            if (!number(600000))
                return false;
            botWaitMs = static_cast<uint32_t>(n);
        } else if (name == "--bot-act-ms") {
            if (!number(60000))
                return false;
            botActMs = static_cast<uint32_t>(n);
        } else if (name == "--turn-seconds") {
            if (!number(600) || n == 0)
                return error.empty() ? (error = "--turn-seconds must be 1 to 600", false) : false;
            turnSeconds = static_cast<uint32_t>(n);
        } else if (name == "--next-hand-ms") {
            if (!number(600000))
                return false;
            nextHandDelayMs = static_cast<uint32_t>(n);
        } else if (name == "--start-wealth") {
            if (!number(1ull << 62))
                return false;
            startWealth = static_cast<int64_t>(n);
        } else if (name == "--seed") {
            if (!number(UINT64_MAX))
                return false;
            seed = n;
        } else {
            error = "unknown option " + std::string(name);
            return false;
        }
    }
    return true;
}

}
