#include "servers/chatd/ChatConfig.h"

#include <cstdlib>
#include <string_view>

namespace chatd {

namespace {
bool toNumber(const char* text, uint64_t min, uint64_t max, uint64_t& out)
{
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (!end || *end || end == text || *text == '-' || v < min || v > max)
        return false;
    out = v;
    return true;
}

struct NumberOption {
    std::string_view name;
    uint64_t min;
    uint64_t max;
};
}

bool ChatConfig::parse(int argc, char** argv, std::string& error)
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
        if (name == "--bind") {
            bindAddress = value;
            continue;
        }
        const NumberOption numbers[] = {
            {"--port", 0, 65535},
            {"--max-frames", 1, 100000},
            {"--max-text", 1, 100000},
            {"--line-burst", 1, 1000},
            {"--lines-per-second", 1, 1000},
        };
        const NumberOption* option = nullptr;
        for (const NumberOption& o : numbers)
            if (o.name == name)
                option = &o;
        if (!option) {
            error = "unknown option " + std::string(name);
            return false;
        }
        uint64_t n = 0;
        if (!toNumber(value, option->min, option->max, n)) {
            error = "bad value for " + std::string(name) + ": " + value + " (" + std::to_string(option->min) + " to " +
                    std::to_string(option->max) + ")";
            return false;
        }
        if (name == "--port")
            port = static_cast<uint16_t>(n);
        else if (name == "--max-frames")
            maxFramesPerSecond = static_cast<uint32_t>(n);
        else if (name == "--max-text")
            maxTextLength = static_cast<uint32_t>(n);
        else if (name == "--line-burst")
            lineBurst = static_cast<uint32_t>(n);
        else
            linesPerSecond = static_cast<uint32_t>(n);
    }
    return true;
}

}
