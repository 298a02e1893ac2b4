#pragma once
// The servers' command lines: "--name value" pairs and "--flag" switches,
// each bound to the setting it fills. Numbers are unsigned decimals checked
// against their range.

#include "servers/common/FrameLimits.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

class CommandLine {
public:
    CommandLine& flag(std::string_view name, bool& target);
    CommandLine& text(std::string_view name, std::string& target);
    template <class T>
    CommandLine& number(std::string_view name, uint64_t min, uint64_t max, T& target)
    {
        m_options.push_back({std::string(name), true, [&target](uint64_t v) { target = static_cast<T>(v); }, min, max});
        return *this;
    }

    // Every setting of FrameLimits; their help lines are frameLimitsHelp().
    CommandLine& frameLimits(FrameLimits& limits)
    {
        return number("--max-input-bytes", 1024, NzMessaging::CzMessage::kHeaderSize + NzMessaging::CzMessage::kMaxPayload,
                      limits.maxInputBytes)
            .number("--frame-deadline-ms", 100, 600000, limits.frameDeadlineMs)
            .number("--max-connections", 1, 1000000, limits.maxConnections)
            .number("--max-per-address", 1, 1000000, limits.maxConnectionsPerAddress)
            .number("--settle-deadline-ms", 100, 3600000, limits.settleDeadlineMs)
            .number("--max-new-per-address", 1, 1000000, limits.maxUnsettledPerAddress)
            .number("--reserved-for-players", 0, 1000000, limits.reservedForSettled)
            .number("--other-descriptors", 0, 1000000, limits.otherDescriptors)
            .number("--work-per-second", 1, 100000000, limits.workPerSecond);
    }
    // The help lines of frameLimits(), with the defaults of these limits.
    static std::string frameLimitsHelp(const FrameLimits& defaults);
    // False with a message in error on an unknown option or a bad value.
    bool parse(int argc, char** argv, std::string& error) const;

private:
    struct Option {
        std::string name;
        bool takesValue;
        std::function<void(uint64_t)> setNumber;
        uint64_t min = 0;
        uint64_t max = 0;
        std::function<void(const char*)> setText = nullptr;
    };
    std::vector<Option> m_options;
};

}
